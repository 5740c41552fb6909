#include "modules/live/material/TQLiveMaterialListLayout.h"

#include "base/dialog/CDialogManager.h"
#include "common/CommonService.h"
#include "modules/coach/course/CourseService.h"
#include "modules/coach/material/MaterialService.h"
#include "modules/coach/material/TQLiveMaterialViewModel.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/material/TQMaterialDirContentModel.h"
#include "platform/http/Failure.h"
#include "utils/CDataHelper.h"
#include "utils/CLog.h"

#include <QJsonDocument>
#include <QQmlEngine>

TQLiveMaterialListLayout::TQLiveMaterialListLayout(TQBroadCastMethodService *methodService,
                                                   TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
    , mMaterialService(std::make_unique<MaterialService>())
    , mCourseService(std::make_unique<CourseService>())
    , mCommonService(std::make_unique<CommonService>())
    , mViewModel(std::make_unique<TQLiveMaterialViewModel>(mMaterialService.get(), mCourseService.get(),
                                                           mCommonService.get()))
{
    connect(mViewModel.get(), &TQLiveMaterialViewModel::failure_signal, this,
            &TQLiveMaterialListLayout::handleFailure_slot);
    connect(mViewModel.get(), &TQLiveMaterialViewModel::requestDirContentSuccess_signal, this,
            &TQLiveMaterialListLayout::handleDirContentDetail_slot);
    connect(mViewModel.get(), &TQLiveMaterialViewModel::requestAddCourseMaterialsSuccess_signal, this,
            &TQLiveMaterialListLayout::handleAddCourseMaterialSuccess_slot);
    connect(mViewModel.get(), &TQLiveMaterialViewModel::requestMaterialDetailSuccess_signal, this,
            &TQLiveMaterialListLayout::handleMaterialDetail_slot);
}

TQLiveMaterialListLayout::~TQLiveMaterialListLayout()
{
    // The page and its views went before the window deletes this.
    qDeleteAll(mFolders);
    mFolders.clear();
    // The view model goes before the services it uses.
    mViewModel.reset();
}

void TQLiveMaterialListLayout::getDirContent(qint64 dirID, int page, int pageSize, int materialType)
{
    CLog::log(QStringLiteral("getDirContent happen"), QStringLiteral("TQLiveMaterialListLayout::getDirContent "));
    mViewModel->requestDirContent(dirID, page, pageSize, materialType);
}

void TQLiveMaterialListLayout::selectMaterials(QJsonArray prepareData)
{
    const QString text = QString::fromUtf8(QJsonDocument(prepareData).toJson(QJsonDocument::Compact));
    TQLiveBroadCastContext *context = liveContext();
    mViewModel->requestAddCourseMaterials(context ? context->courseID : 0, context ? context->courseScheduleID : 0,
                                          text, false);
}

void TQLiveMaterialListLayout::openFolder(qint64 dirID, const QString &dirName)
{
    if (TQMaterialDirContentModel *below = topFolder())
        below->setForwardFolder(dirID, dirName);
    auto *folder = new TQMaterialDirContentModel(dirID, dirName, mCourseMaterialIds, !mFolders.empty());
    // Owned here, never by the page's engine.
    QQmlEngine::setObjectOwnership(folder, QQmlEngine::CppOwnership);
    connect(folder, &TQMaterialDirContentModel::pageWanted, this, &TQLiveMaterialListLayout::getDirContent);
    mFolders.push_back(folder);
    emit openedFolder_signal(folder);
    folder->reload();
}

void TQLiveMaterialListLayout::popFolder()
{
    TQMaterialDirContentModel *top = mFolders.back();
    mFolders.pop_back();
    disconnect(top, nullptr, this, nullptr);
    emit closedFolder_signal();
    // Its view is destroyed from the event loop too, and goes first.
    top->deleteLater();
}

void TQLiveMaterialListLayout::closeFolder()
{
    if (mFolders.size() > 1)
        popFolder();
}

void TQLiveMaterialListLayout::closeAllFolders()
{
    while (!mFolders.empty())
        popFolder();
}

void TQLiveMaterialListLayout::finishSelection(QObject *folder)
{
    auto *model = qobject_cast<TQMaterialDirContentModel *>(folder);
    const QJsonArray chosen = model ? model->prepareData() : QJsonArray();
    if (!chosen.isEmpty())
        selectMaterials(chosen);
    closeChooser();
}

void TQLiveMaterialListLayout::closeChooser()
{
    setChooserOpen(false);
}

void TQLiveMaterialListLayout::setChooserOpen(bool open)
{
    if (mChooserOpen == open)
        return;
    mChooserOpen = open;
    emit chooserOpenChanged();
}

void TQLiveMaterialListLayout::requestMaterialDetail(qint64 materialID, qint64 rawMaterialID)
{
    mViewModel->requestMaterialDetail(materialID, rawMaterialID);
}

void TQLiveMaterialListLayout::showMaterialList()
{
    QJsonArray ids;
    mCourseMaterialIds.clear();
    if (const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        for (const MaterialDetailBean *material : course->course_materials)
            if (material) {
                ids.append(material->materialId);
                mCourseMaterialIds.insert(material->materialId);
            }
    emit showMaterialListLayout_signal(ids);
    closeAllFolders();
    setChooserOpen(true);
    openFolder(0);
}

void TQLiveMaterialListLayout::handleFailure_slot(Failure &f)
{
    CDialogManager::toast(activity(), f.getMessageForUser(), kToastMs, 0);
}

void TQLiveMaterialListLayout::handleDirContentDetail_slot(QJsonObject &returnResult)
{
    emit httpDirContentsResponse_signal(returnResult);
    TQMaterialDirContentModel *top = topFolder();
    if (top && !top->addDirContents(returnResult))
        CLog::log(QStringLiteral("folder %1 is no longer shown")
                      .arg(CDataHelper::jsonValueToLongLong(returnResult.value(QLatin1String("dir_id")))),
                  QStringLiteral("TQLiveMaterialListLayout::handleDirContentDetail_slot "));
}

void TQLiveMaterialListLayout::handleAddCourseMaterialSuccess_slot(QJsonObject &returnResult)
{
    for (const QJsonValue &value : returnResult.value(QLatin1String("course_materials")).toArray()) {
        const QJsonObject entry = value.toObject();
        requestMaterialDetail(CDataHelper::jsonValueToLongLong(entry.value(QLatin1String("material_id"))),
                              CDataHelper::jsonValueToLongLong(entry.value(QLatin1String("raw_material_id"))));
    }
}

void TQLiveMaterialListLayout::handleMaterialDetail_slot(QJsonObject &returnResult)
{
    CLog::log(QString::fromUtf8(QJsonDocument(returnResult).toJson(QJsonDocument::Indented)),
              QStringLiteral("TQLiveMaterialListLayout::handleMaterialDetail_slot "));
    emit httpAddMaterialDetail_signal(returnResult);
}
