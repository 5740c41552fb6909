/*
 * Lists the request's four elements in text order; the numeric check given to the inherited parse
 * covers the start and the end, not the code before them.
 */
#include "actions/control/TQControlRequestBulkData.h"

namespace {

using BulkDataRecord = TQControlRequestBulkData;

const TQIntElement<BulkDataRecord> kBulkDataElements[] = {
    intLiteral<BulkDataRecord>(-1), {&BulkDataRecord::type, false}, {&BulkDataRecord::mRequestStart}, {&BulkDataRecord::mRequestEnd},
};

} // namespace

TQIntLayout<TQControlRequestBulkData> TQControlRequestBulkData::textLayout()
{
    return kBulkDataElements;
}

TQControlRequestBulkData *TQControlRequestBulkData::requestBulkDataFromString(std::string text)
{
    return parse(text, 2, 3);
}
