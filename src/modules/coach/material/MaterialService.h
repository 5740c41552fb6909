#pragma once

#include <QtGlobal>

class httpRequest;

// The course material requests. Stateless: every operation returns a new,
// unsent request; the caller connects it and calls exec(), after which it
// deletes itself.
class MaterialService
{
public:
    // dirID 0 or below: the library's top level.
    httpRequest *getDirContents(qint64 dirID, int page, int pageSize, int materialType);
    // rawMaterialID 0 or below is left out. Material ids are 64-bit.
    httpRequest *getCourseMaterialDetail(qint64 materialID, qint64 rawMaterialID);
};
