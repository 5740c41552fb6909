/*
 * Takes the teacher from opening the chooser to the details of the added materials.
 * showMaterialList() gathers the course's material ids and opens folder 0; a folder view asks for
 * pages by signal, getDirContent() passes that to the view model, and the reply goes to the view
 * then on top of mFolders. finishSelection() turns that view's ticks into an add request and notes
 * the ids in mAwaitedIds, which the add reply uses up, one detail request per id. Requests only
 * start work here: results and failures come back later through the view model's signals.
 */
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
#include "utils/log/CLog.h"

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
    // Emptied so that topFolder() answers null, not a deleted model, while the rest is torn down.
    mFolders.clear();
    // The view model goes before the services it uses.
    mViewModel.reset();
}

// Reached from a folder view's pageWanted signal, which passes its own page size of 10; the
// default of 20 serves callers that name none.
void TQLiveMaterialListLayout::getDirContent(qint64 dirID, int page, int pageSize, int materialType)
{
    CLog::log(QStringLiteral("getDirContent happen"), QStringLiteral("TQLiveMaterialListLayout::getDirContent "));
    mViewModel->requestDirContent(dirID, page, pageSize, materialType);
}

void TQLiveMaterialListLayout::selectMaterials(QJsonArray prepareData)
{
    // The ids are noted before the request starts, as the add reply asks for details of noted ids
    // alone. The set adds to what earlier calls left, so a material chosen twice before a reply is
    // noted once.
    const QString text = QString::fromUtf8(QJsonDocument(prepareData).toJson(QJsonDocument::Compact));
    for (const QJsonValue &entry : prepareData)
        mAwaitedIds.insert(CDataHelper::jsonValueToLongLong(entry.toObject().value(QLatin1String("prepareID"))));
    TQLiveBroadCastContext *context = liveContext();
    mViewModel->requestAddCourseMaterials(context ? context->courseID : 0, context ? context->courseScheduleID : 0,
                                          text, false);
}

void TQLiveMaterialListLayout::openFolder(qint64 dirID, const QString &dirName)
{
    // Read before the new view is pushed, so this is the view about to be covered; it is null for
    // the first folder. For the same reason the test of mFolders in the constructor call below
    // says whether a view lies underneath.
    if (TQMaterialDirContentModel *below = topFolder())
        below->setForwardFolder(dirID, dirName);
    auto *folder = new TQMaterialDirContentModel(dirID, dirName, mCourseMaterialIds, !mFolders.empty());
    // Owned here, never by the page's engine.
    QQmlEngine::setObjectOwnership(folder, QQmlEngine::CppOwnership);
    connect(folder, &TQMaterialDirContentModel::pageWanted, this, &TQLiveMaterialListLayout::getDirContent);
    mFolders.push_back(folder);
    emit openedFolder_signal(folder);
    // Comes last because reload() emits pageWanted at once: the connection must be there to carry
    // it, and the view must be on the stack to receive the reply.
    folder->reload();
}

// The stack must not be empty; both callers check that first. The view leaves the stack before
// closedFolder_signal, so topFolder() already gives the one below to whoever listens.
void TQLiveMaterialListLayout::popFolder()
{
    TQMaterialDirContentModel *top = mFolders.back();
    mFolders.pop_back();
    // The model lives on until the event loop deletes it. Cut off here, it can no longer start a
    // page request whose reply would go to another view.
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

// Unlike closeFolder() this takes the bottom view too, with one closedFolder_signal for each view
// that goes.
void TQLiveMaterialListLayout::closeAllFolders()
{
    while (!mFolders.empty())
        popFolder();
}

// An object that is no folder model, or null, gives an empty choice: nothing is requested and the
// chooser just closes. Ticks in other views of the stack are not gathered, and the stack itself
// stays until the next showMaterialList().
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
    // Stored before the signal, so a binding that reads chooserOpen on the change sees the new
    // value.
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
    // Refilled before openFolder(), since each folder view copies the set when it is made. Without
    // an ongoing course it stays empty and no material shows as already chosen.
    mCourseMaterialIds.clear();
    if (const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        for (const MaterialDetailBean *material : course->course_materials)
            if (material) {
                ids.append(material->materialId);
                mCourseMaterialIds.insert(material->materialId);
            }
    emit showMaterialListLayout_signal(ids);
    // The old views go first so that folder 0 becomes the bottom one, with no view to go back to.
    closeAllFolders();
    setChooserOpen(true);
    openFolder(0);
}

// Shows the message and changes no state. A folder whose page failed keeps its page number, so
// loading more asks for that page again.
void TQLiveMaterialListLayout::handleFailure_slot(Failure &f)
{
    CDialogManager::toast(activity(), f.getMessageForUser(), kToastMs, 0);
}

void TQLiveMaterialListLayout::handleDirContentDetail_slot(QJsonObject &returnResult)
{
    // The reply goes to the top view whichever folder it was asked for; the view compares the
    // folder ids and refuses a stranger's. With no view open, the signal is its sole use.
    emit httpDirContentsResponse_signal(returnResult);
    // A reply the folder view does not take says why in the log.
    if (TQMaterialDirContentModel *top = topFolder())
        top->addDirContents(returnResult);
}

void TQLiveMaterialListLayout::handleAddCourseMaterialSuccess_slot(QJsonObject &returnResult)
{
    const QJsonValue list = returnResult.value(QLatin1String("course_materials"));
    if (!list.isArray()) {
        CLog::error(QStringLiteral("add reply refused: \"course_materials\" is no list"),
                    QStringLiteral("TQLiveMaterialListLayout::handleAddCourseMaterialSuccess_slot "));
        return;
    }
    // The reply may list more than was added (the whole schedule, or worse):
    // each chosen material's detail is asked once, and nothing more, so what
    // one reply can start is bounded by the teacher's own choice.
    const QJsonArray entries = list.toArray();
    // With 5 and 8 awaited and a reply listing 3, 5, 5, 8, 9, details are asked for 5 and 8. The 3
    // and the second 5 count as ignored, the loop stops at index 4 as nothing is awaited any more,
    // and the unread 9 makes it 3 of 5.
    int ignored = 0;
    int index = 0;
    for (; index < entries.size() && !mAwaitedIds.isEmpty(); ++index) {
        const QJsonObject entry = entries.at(index).toObject();
        const QJsonValue id = entry.value(QLatin1String("material_id"));
        const qint64 materialID = CDataHelper::jsonValueToLongLong(id);
        // remove() both tests and uses up the id, which is what stops a repeated entry. The type
        // test runs first, so an entry whose id is neither text nor number takes nothing out of
        // the set.
        if (!(id.isString() || id.isDouble()) || !mAwaitedIds.remove(materialID)) {
            ++ignored;
            continue;
        }
        requestMaterialDetail(materialID,
                              CDataHelper::jsonValueToLongLong(entry.value(QLatin1String("raw_material_id"))));
    }
    ignored += entries.size() - index;
    if (ignored > 0)
        CLog::log(QStringLiteral("%1 of %2 listed materials were not chosen: no detail asked for them")
                      .arg(ignored)
                      .arg(entries.size()),
                  QStringLiteral("TQLiveMaterialListLayout::handleAddCourseMaterialSuccess_slot "));
}

void TQLiveMaterialListLayout::handleMaterialDetail_slot(QJsonObject &returnResult)
{
    // Bounded before it is written out: a reply of a hundred thousand notes
    // would hold the window while it is logged.
    QJsonObject material = MaterialDetailBean::withBoundedNotes(returnResult);
    CLog::log(QString::fromUtf8(QJsonDocument(material).toJson(QJsonDocument::Indented)),
              QStringLiteral("TQLiveMaterialListLayout::handleMaterialDetail_slot "));
    // Listeners get the bounded object that was logged, not the reply as it came.
    emit httpAddMaterialDetail_signal(material);
}
