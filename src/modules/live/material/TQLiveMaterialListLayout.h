#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>

#include "modules/live/broadcast/TQLiveClassAccess.h"

#include <memory>
#include <vector>

class CommonService;
class CourseService;
class Failure;
class MaterialService;
class TQLiveMaterialViewModel;
class TQMaterialDirContentModel;

// The material chooser of the class page ("materialListLayout"): browses the
// library's folders, adds the chosen materials to the running schedule and
// fetches each added material's detail for the window. Its folder views are
// a stack of TQMaterialDirContentModel, the top one receiving every folder
// reply. No parent; the window deletes it. GUI thread only.
class TQLiveMaterialListLayout : public QObject, public TQLiveClassAccess
{
    Q_OBJECT
    Q_PROPERTY(bool chooserOpen READ isChooserOpen NOTIFY chooserOpenChanged)

public:
    static constexpr int kToastMs = 3000;

    TQLiveMaterialListLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQLiveMaterialListLayout() override;

    Q_INVOKABLE void getDirContent(qint64 dirID, int page = 1, int pageSize = 20, int materialType = 0);
    // Adds the materials of {"prepareID": id} entries to the schedule.
    Q_INVOKABLE void selectMaterials(QJsonArray prepareData);

    // A new folder view on top of the stack (openedFolder_signal), which
    // asks for its page 1; the view below remembers it for going forward.
    Q_INVOKABLE void openFolder(qint64 dirID, const QString &dirName = QString());
    // Back: the top view goes, unless it is the only one.
    Q_INVOKABLE void closeFolder();
    // Finish of a folder view: its ticked materials are added, if any, and
    // the chooser closes either way.
    Q_INVOKABLE void finishSelection(QObject *folder);
    Q_INVOKABLE void closeChooser();

    // Asks the service for a material's detail; the reply's "returnResult"
    // arrives as httpAddMaterialDetail_signal, a failure as a toast.
    void requestMaterialDetail(qint64 materialID, qint64 rawMaterialID);
    // Opens the chooser with the ids of the materials the course already
    // has (in the course's order), which it shows as chosen.
    void showMaterialList();

    bool isChooserOpen() const { return mChooserOpen; }
    int folderCount() const { return int(mFolders.size()); }
    TQMaterialDirContentModel *topFolder() const { return mFolders.empty() ? nullptr : mFolders.back(); }

signals:
    void showMaterialListLayout_signal(QJsonArray jaMaterialIDs);
    void httpDirContentsResponse_signal(QJsonObject returnResult);
    // The detail of a material the teacher added to the class.
    void httpAddMaterialDetail_signal(QJsonObject returnResult);
    void chooserOpenChanged();
    // The view of a folder model goes on top of the card / the top one goes.
    void openedFolder_signal(QObject *folder);
    void closedFolder_signal();

public slots:
    void handleFailure_slot(Failure &f);
    void handleDirContentDetail_slot(QJsonObject &returnResult);
    void handleAddCourseMaterialSuccess_slot(QJsonObject &returnResult);
    void handleMaterialDetail_slot(QJsonObject &returnResult);

private:
    void setChooserOpen(bool open);
    void closeAllFolders();
    void popFolder();

    // Made in this order and deleted in the reverse one, the view model first.
    std::unique_ptr<MaterialService> mMaterialService;
    std::unique_ptr<CourseService> mCourseService;
    std::unique_ptr<CommonService> mCommonService;
    std::unique_ptr<TQLiveMaterialViewModel> mViewModel;
    // Owned; a popped folder is deleted from the event loop, after its view.
    std::vector<TQMaterialDirContentModel *> mFolders;
    QSet<qint64> mCourseMaterialIds;
    // The materials the teacher chose whose add has not come back yet: an
    // add reply starts one detail request for each of them and for nothing
    // else it lists.
    QSet<qint64> mAwaitedIds;
    bool mChooserOpen = false;
};
