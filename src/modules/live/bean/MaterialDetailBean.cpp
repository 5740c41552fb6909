/*
 * Builds a material's pages and videos from the server's reply, keeps track of the page shown and
 * describes the material's conversion state. The reply passes through withBoundedNotes before its
 * pages are built, so each page holds a limited number of usable notes. After construction no page
 * is current: initWithBlankPages, resetToFirstPage or changeOngoingPage must choose one before
 * m_pOngoingPage is used.
 */
#include "modules/live/bean/MaterialDetailBean.h"

#include "modules/live/draws/TQPreSendingImage.h"
#include "utils/CDataHelper.h"
#include "utils/log/CLog.h"

#include <QJsonArray>

#include <vector>

MaterialDetailBean::MaterialDetailBean(QObject *parent)
    : MaterialBriefBean(parent)
{
}

MaterialDetailBean::MaterialDetailBean(const QJsonObject &json)
    : MaterialBriefBean(json)
{
    CLog::log(QStringLiteral("materail %1 %2 state %3")
                  .arg(materialId)
                  .arg(QString::fromStdString(materialName))
                  .arg(materialFileProcessState),
              QStringLiteral("%1 ").arg(QStringLiteral("MaterialDetailBean::MaterialDetailBean")));
    // toArray() gives an array of its own that the loop keeps alive, although the bounded object
    // is already gone. Pages are built in place because copying one would drop its drawing state.
    for (const QJsonValue &page : withBoundedNotes(json).value(QLatin1String("file_items")).toArray())
        mFileItems.emplace_back(page.toObject());
    for (const QJsonValue &video : json.value(QLatin1String("videos")).toArray())
        mVideos.emplace_back(video.toObject());
}

MaterialDetailBean::~MaterialDetailBean() = default;

namespace {

// A note is an object with an object "data"; its "file_url", when there is
// one, is text (a note without one is shown as having no picture).
bool isUsableNote(const QJsonValue &note)
{
    // toObject() on anything but an object gives an empty object, so the lookups can be chained
    // before the types are tested. A "file_url" of null is refused, since it is neither missing
    // nor text.
    const QJsonValue data = note.toObject().value(QLatin1String("data"));
    const QJsonValue url = data.toObject().value(QLatin1String("file_url"));
    return note.isObject() && data.isObject() && (url.isUndefined() || url.isString());
}

} // namespace

// Rebuilds the page list, but passes a page on as it came when its notes need no change. The input
// is returned as it is when that holds for all pages.
QJsonObject MaterialDetailBean::withBoundedNotes(const QJsonObject &json)
{
    const QLatin1String itemsKey("file_items");
    const QLatin1String notesKey("correlations");
    const QJsonArray pages = json.value(itemsKey).toArray();
    QJsonArray bounded;
    qint64 beyond = 0;
    qint64 malformed = 0;
    bool changed = false;
    for (const QJsonValue &pageValue : pages) {
        QJsonObject page = pageValue.toObject();
        const QJsonValue notesValue = page.value(notesKey);
        if (notesValue.isUndefined()) {
            bounded.append(pageValue);
            continue;
        }
        const QJsonArray notes = notesValue.toArray();
        // A value of the wrong type counts as one malformed entry and leaves the page with an
        // empty list.
        if (!notesValue.isArray())
            ++malformed;
        // Only the first entries are looked at: a page of a hundred thousand
        // notes costs no more than one of kMaxNotesPerPage.
        QJsonArray kept;
        int looked = 0;
        // Unusable notes take no place in the limit, so the loop goes on past them. With 60 notes
        // of which the third is malformed, it looks at 51 and keeps 50; 1 counts as malformed and
        // 9 as beyond.
        for (; looked < notes.size() && kept.size() < kMaxNotesPerPage; ++looked) {
            const QJsonValue note = notes.at(looked);
            if (isUsableNote(note))
                kept.append(note);
            else
                ++malformed;
        }
        beyond += notes.size() - looked;
        // Equal sizes mean nothing was refused or cut off. An empty list passes here too.
        if (notesValue.isArray() && kept.size() == notes.size()) {
            bounded.append(pageValue);
            continue;
        }
        changed = true;
        page.insert(notesKey, kept);
        bounded.append(page);
    }
    if (!changed)
        return json;
    CLog::error(QStringLiteral("material %1: notes refused, %2 malformed, %3 beyond %4 a page")
                    .arg(CDataHelper::jsonValueToString(json.value(QLatin1String("material_id"))))
                    .arg(malformed)
                    .arg(beyond)
                    .arg(kMaxNotesPerPage),
                QStringLiteral("MaterialDetailBean::withBoundedNotes "));
    // Only "file_items" is replaced; the other keys of the reply stay as they came.
    QJsonObject result = json;
    result.insert(itemsKey, bounded);
    return result;
}

FileBean *MaterialDetailBean::initWithBlankPages()
{
    mIsBlankPlaceholder = true;
    for (int i = 0; i < kBlankPageCount; ++i)
        mFileItems.emplace_back();
    for (FileBean &page : mFileItems)
        page.initBlankPage();
    mOngoingPageIndex = 0;
    // Taken after the pages are added, as an empty list has no front.
    m_pOngoingPage = &mFileItems.front();
    return m_pOngoingPage;
}

void MaterialDetailBean::resetToFirstPage()
{
    if (mFileItems.empty())
        return;
    mOngoingPageIndex = 0;
    m_pOngoingPage = &mFileItems.front();
}

bool MaterialDetailBean::changeOngoingPage(int index)
{
    if (index < 0 || size_t(index) >= mFileItems.size())
        return false;
    // Only the pointer moves here; until the caller stores the index, mOngoingPageIndex still
    // names the former page.
    m_pOngoingPage = &mFileItems[size_t(index)];
    CLog::log(QStringLiteral("change page %1, url %2").arg(index).arg(QString::fromStdString(m_pOngoingPage->fileUrl)),
              QStringLiteral("%1 ").arg(QStringLiteral("MaterialDetailBean::changeOngoingPage")));
    return true;
}

TQPreSendingImage *MaterialDetailBean::createPageBackgroundElement(int index) const
{
    if (index < 0 || size_t(index) >= mFileItems.size())
        return nullptr;
    const FileBean &page = mFileItems[size_t(index)];
    CLog::print(QStringLiteral("page %1 url %2").arg(index).arg(QString::fromStdString(page.fileUrl)));
    if (page.fileUrl.empty())
        return nullptr;
    // The size is a text, and only whether it reads as a number other than 0 is passed on.
    const bool hasSize = CDataHelper::getIntFromString(page.fileSize) != 0;
    auto *image = new TQPreSendingImage(page.fileUrl, 1, hasSize, false, 0);
    // The addresses keep the order of the extra files, and one without an address still takes its
    // place as an empty text.
    if (!page.materialPageExtras.empty()) {
        std::vector<std::string> urls;
        urls.reserve(page.materialPageExtras.size());
        for (const FileBaseBean &extra : page.materialPageExtras)
            urls.push_back(extra.fileUrl);
        image->setExtraUrls(std::move(urls));
    }
    return image;
}

bool MaterialDetailBean::isFileProcessed() const
{
    // The initial -1 of a material not built from JSON counts as not processed.
    return materialFileProcessState == 0 || materialFileProcessState == 4;
}

namespace {

// Shared by getProcessStateText and noPagesText so that both use the same wording. The ready
// states 0 and 4 and unknown values give an empty text, which noPagesText replaces with its own.
const char *processStateText(int state)
{
    switch (state) {
    case 1:
        return "等候转换中";
    case 2:
        return "转换中";
    case 3:
        return "转换失败";
    default:
        return "";
    }
}

} // namespace

std::string MaterialDetailBean::getProcessStateText() const
{
    return processStateText(materialFileProcessState);
}

QString MaterialDetailBean::noPagesText(int processState)
{
    const QString state = QString::fromUtf8(processStateText(processState));
    return state.isEmpty() ? QStringLiteral("暂无页面") : state;
}
