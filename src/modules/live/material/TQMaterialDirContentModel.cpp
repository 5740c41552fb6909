/*
 * Keeps the rows of one folder for a list view and fills them page by page. A request leaves as
 * pageWanted and its reply returns through addDirContents(), which checks that it fits this
 * folder, reads the entries and inserts the new ones. Rows form two blocks, the first mDirCount
 * being folders and the rest materials, while mDirIds and mMaterialIds keep an id from appearing
 * twice across pages. Ticks are kept by id in mTicked, apart from the rows, and rows built later
 * take their checked flag from it. The owner connects pageWanted and then calls reload(), since
 * construction asks for nothing.
 */
#include "modules/live/material/TQMaterialDirContentModel.h"

#include "utils/CDataHelper.h"
#include "utils/log/CLog.h"

#include <QDateTime>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

TQMaterialDirContentModel::TQMaterialDirContentModel(qint64 dirID, const QString &dirName,
                                                     const QSet<qint64> &inCourse, bool hasParentView,
                                                     QObject *parent)
    : QAbstractListModel(parent), mDirID(dirID), mDirName(dirName), mInCourse(inCourse), mHasParentView(hasParentView)
{
}

TQMaterialDirContentModel::~TQMaterialDirContentModel() = default;

int TQMaterialDirContentModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : int(mRows.size());
}

QVariant TQMaterialDirContentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(mRows.size()))
        return QVariant();
    const Row &row = mRows[size_t(index.row())];
    switch (role) {
    case KindRole:
        return row.isDir ? QStringLiteral("dir") : QStringLiteral("material");
    case IdRole:
        return row.id;
    case NameRole:
    case Qt::DisplayRole:
        return row.name;
    case DirTypeRole:
        return row.dirType;
    case IconRole:
        // The recent folder's picture has no ending; its resource is named so.
        return row.dirType == kRecentDir ? QStringLiteral("../../res/material/dir_icon_recent")
                                         : QStringLiteral("../../res/material/dir_icon_default.png");
    case MaterialTypeRole:
        return row.materialType;
    case ProcessStateRole:
        return row.processState;
    case StateTextRole:
        return stateText(row.processState);
    case PreviewUrlRole:
        return row.previewUrl;
    case PreviewWidthRole:
        return row.previewWidth;
    case PreviewHeightRole:
        return row.previewHeight;
    case UpdatedTextRole:
        return row.updatedText;
    case SelectableRole:
        // The same condition decides in toggle(); the two must change together, or the panel
        // offers a tick that is then refused.
        return !row.isDir && !row.inCourse && isUsable(row.processState);
    case CheckedRole:
        return row.checked;
    case InCourseRole:
        return row.inCourse;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> TQMaterialDirContentModel::roleNames() const
{
    // QML delegates bind to these names, so a renamed one breaks them without a compile error. The
    // id goes out as "itemId" because "id" has a meaning of its own in QML.
    return {
        {KindRole, "kind"},
        {IdRole, "itemId"},
        {NameRole, "name"},
        {DirTypeRole, "dirType"},
        {IconRole, "icon"},
        {MaterialTypeRole, "materialType"},
        {ProcessStateRole, "processState"},
        {StateTextRole, "stateText"},
        {PreviewUrlRole, "previewUrl"},
        {PreviewWidthRole, "previewWidth"},
        {PreviewHeightRole, "previewHeight"},
        {UpdatedTextRole, "updatedText"},
        {SelectableRole, "selectable"},
        {CheckedRole, "checked"},
        {InCourseRole, "inCourse"},
    };
}

QString TQMaterialDirContentModel::title() const
{
    return mDirName.isEmpty() ? QStringLiteral("资料库") : mDirName;
}

bool TQMaterialDirContentModel::canGoBack() const
{
    // Both root tests are needed. Before the first reply the type is still kUserDir and id 0 marks
    // the root; afterwards the root may carry its own id, say 12, and then its type tells.
    return mHasParentView && mDirID != 0 && mDirType != kRootDir;
}

QString TQMaterialDirContentModel::footerText() const
{
    return mHasMore ? QStringLiteral("点击加载更多") : QStringLiteral("没有更多数据了");
}

int TQMaterialDirContentModel::selectedCount() const
{
    // Counts ticks whose rows are not loaded or are hidden by the chosen type as well. Materials
    // of the course are not among them, since toggle() refuses those.
    return int(mTicked.size());
}

QString TQMaterialDirContentModel::finishText() const
{
    return QStringLiteral("完成(%1)").arg(selectedCount());
}

void TQMaterialDirContentModel::reload()
{
    mPage = 1;
    mHasMore = true;
    // The id sets hold just the ids of present rows, so without rows there is nothing to clear.
    // With rows they must be emptied too, or page 1 would come back and be dropped as repeated.
    // mTicked is left alone on purpose.
    if (!mRows.empty()) {
        beginResetModel();
        mRows.clear();
        mDirIds.clear();
        mMaterialIds.clear();
        mDirCount = 0;
        endResetModel();
        emit countChanged();
    }
    emit pageChanged();
    request(1);
}

void TQMaterialDirContentModel::setMaterialType(int type)
{
    if (type == mMaterialType)
        return;
    // No signal here: reload() emits pageChanged, which is also the notify signal of materialType.
    mMaterialType = type;
    reload();
}

void TQMaterialDirContentModel::loadMore()
{
    if (!mHasMore)
        return;
    // The page advances with its reply: a failed request asks again for
    // the same page next time instead of skipping it.
    request(mPage + 1);
}

void TQMaterialDirContentModel::request(int page)
{
    // addDirContents() reads no page number from a reply and takes this one as the page that came.
    // It is set before the signal so that it already holds when the request starts.
    mRequestedPage = page;
    emit pageWanted(mDirID, page, kPageSize, mMaterialType);
}

bool TQMaterialDirContentModel::toggle(int row)
{
    if (row < 0 || row >= int(mRows.size()))
        return false;
    Row &r = mRows[size_t(row)];
    // Folders, materials of the course and those not in state 0 or 4 cannot change; nothing is
    // emitted for them.
    if (r.isDir || r.inCourse || !isUsable(r.processState))
        return false;
    r.checked = !r.checked;
    // Keeps the row's flag and mTicked in step, each id at most once in the list. Ticking 7, then
    // 3, then unticking 7 leaves just 3, and the finish text reads "完成(1)".
    if (r.checked)
        mTicked.push_back(r.id);
    else
        mTicked.erase(std::remove(mTicked.begin(), mTicked.end(), r.id), mTicked.end());
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {CheckedRole});
    emit selectionChanged();
    return true;
}

QJsonArray TQMaterialDirContentModel::prepareData() const
{
    QJsonArray list;
    // "prepareID" is the key that the layout's selectMaterials() reads back, so both sides must
    // use the same name.
    for (const qint64 id : mTicked)
        list.append(QJsonObject{{QStringLiteral("prepareID"), id}});
    return list;
}

void TQMaterialDirContentModel::setForwardFolder(qint64 dirID, const QString &dirName)
{
    mForwardDirID = dirID;
    mForwardDirName = dirName;
    emit forwardChanged();
}

void TQMaterialDirContentModel::addRows(int at, std::vector<Row> &rows)
{
    // The last row announced below is inclusive: 3 rows at 4 are 4 to 6. An empty list at 4 would
    // announce 4 to 3, which is no valid range.
    if (rows.empty())
        return;
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    mRows.insert(mRows.begin() + at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

namespace {

// An id as the service writes it: a number, or a number as text.
bool readId(const QJsonValue &value, qint64 *id)
{
    if (value.isDouble()) {
        // A double holds whole numbers exactly up to this limit; beyond it two ids could read as
        // one. So 12 passes and 12.5 is refused.
        const double number = value.toDouble();
        if (number != std::floor(number) || std::fabs(number) > 9007199254740992.0)
            return false;
        *id = qint64(number);
        return true;
    }
    // Text is parsed as a 64-bit integer and may use that whole range. A value that is neither
    // number nor text leaves ok false, so a missing id is refused and not taken for 0.
    bool ok = false;
    *id = value.isString() ? value.toString().toLongLong(&ok) : 0;
    return ok;
}

} // namespace

bool TQMaterialDirContentModel::addDirContents(const QJsonObject &reply)
{
    const char *const tag = "TQMaterialDirContentModel::addDirContents ";
    const QJsonValue dirsValue = reply.value(QLatin1String("dirs"));
    const QJsonValue materialsValue = reply.value(QLatin1String("materials"));
    const QJsonValue dirIdValue = reply.value(QLatin1String("dir_id"));
    // A missing or null list counts as empty, but one of another type refuses the whole reply,
    // before any state has changed.
    if ((!dirsValue.isUndefined() && !dirsValue.isNull() && !dirsValue.isArray())
        || (!materialsValue.isUndefined() && !materialsValue.isNull() && !materialsValue.isArray())
        || dirIdValue.isArray() || dirIdValue.isObject()) {
        CLog::error(QStringLiteral("folder reply refused: \"dirs\", \"materials\" or \"dir_id\" of a wrong type"),
                    QLatin1String(tag));
        return false;
    }
    const qint64 dirID = CDataHelper::jsonValueToLongLong(dirIdValue);
    const int dirType = CDataHelper::jsonValueToInt(reply.value(QLatin1String("dir_type")));
    // Folder 0 stands for the library's top level, which the service may
    // name by its own id, always with the root type.
    if (mDirID != 0 ? dirID != mDirID : dirID != 0 && dirType != kRootDir) {
        CLog::log(QStringLiteral("folder %1 is no longer shown").arg(dirID), QLatin1String(tag));
        return false;
    }
    // A view opened on folder 0 takes on the real id here. After a reply naming folder 12 with the
    // root type, further pages are asked of 12 and further replies must name 12.
    mDirID = dirID;
    mDirType = dirType;
    mDirName = reply.value(QLatin1String("dir_name")).toString();
    emit folderChanged();
    // Compared before mPage is overwritten. The reply to page 2 finds 1 against 2 and counts as an
    // advance; the reply to page 1 after a reload does not, as reload() has already announced that
    // page.
    const bool advanced = mPage != mRequestedPage;
    mPage = mRequestedPage;

    // One page was asked for: what a reply lists beyond it is not taken, and
    // what it takes goes into the rows at once, not one row at a time.
    const QJsonArray dirs = dirsValue.toArray();
    const QJsonArray materials = materialsValue.toArray();
    int refused = 0;
    std::vector<Row> newDirs;
    // The limit counts entries as listed, so refused and repeated ones use up places in the page
    // too.
    for (int i = 0; i < dirs.size() && i < kPageSize; ++i) {
        const QJsonObject dir = dirs.at(i).toObject();
        Row row;
        row.isDir = true;
        if (!readId(dir.value(QLatin1String("dir_id")), &row.id)) {
            ++refused;
            continue;
        }
        // The id is stored as soon as it is taken, so this catches a repeat within the same reply
        // as well as one from an earlier page.
        if (mDirIds.contains(row.id))
            continue;
        mDirIds.insert(row.id);
        row.name = dir.value(QLatin1String("dir_name")).toString();
        row.dirType = CDataHelper::jsonValueToInt(dir.value(QLatin1String("dir_type")));
        newDirs.push_back(std::move(row));
    }

    std::vector<Row> newMaterials;
    for (int i = 0; i < materials.size() && i < kPageSize; ++i) {
        const QJsonObject material = materials.at(i).toObject();
        Row row;
        if (!readId(material.value(QLatin1String("material_id")), &row.id)) {
            ++refused;
            continue;
        }
        if (mMaterialIds.contains(row.id))
            continue;
        if (!updatedText(material.value(QLatin1String("updated_at")), &row.updatedText)) {
            CLog::error(QStringLiteral("material %1 refused: updated_at out of range").arg(row.id),
                        QStringLiteral("TQMaterialDirContentModel::addDirContents "));
            continue;
        }
        // Stored only once updated_at has passed: a material refused for its time is not
        // remembered and can still be taken from a later reply.
        mMaterialIds.insert(row.id);
        row.name = material.value(QLatin1String("material_name")).toString();
        row.materialType = CDataHelper::jsonValueToInt(material.value(QLatin1String("material_type")));
        row.processState =
            CDataHelper::jsonValueToInt(material.value(QLatin1String("material_file_process_state")));
        // A missing preview or attribute reads as an empty object, so the material still gets its
        // row, with an empty picture address.
        const QJsonObject preview = material.value(QLatin1String("preview_image")).toObject();
        row.previewUrl = preview.value(QLatin1String("file_url")).toString();
        const QJsonObject size = preview.value(QLatin1String("attribute")).toObject();
        row.previewWidth = CDataHelper::jsonValueToInt(size.value(QLatin1String("width")));
        row.previewHeight = CDataHelper::jsonValueToInt(size.value(QLatin1String("height")));
        row.inCourse = mInCourse.contains(row.id);
        // Restores the tick of a material whose row went away, for instance over a change of type.
        // A material of the course shows as checked too but is not put in mTicked, so it is
        // neither counted nor reported.
        row.checked = row.inCourse || std::find(mTicked.begin(), mTicked.end(), row.id) != mTicked.end();
        newMaterials.push_back(std::move(row));
    }
    // For the log: 14 folders and 8 materials with a page of 10 make 4 beyond the page.
    const int beyond = std::max(0, int(dirs.size()) - kPageSize) + std::max(0, int(materials.size()) - kPageSize);
    if (beyond > 0 || refused > 0)
        CLog::error(QStringLiteral("folder %1 page %2: %3 rows beyond the page of %4 dropped, %5 rows without an id refused")
                        .arg(mDirID)
                        .arg(mPage)
                        .arg(beyond)
                        .arg(kPageSize)
                        .arg(refused),
                    QLatin1String(tag));

    const int added = int(newDirs.size() + newMaterials.size());
    // Later folders go in behind the earlier ones and ahead of the materials. With 2 folders and
    // 10 materials shown, a new folder lands at row 2, mDirCount becomes 3, and the new materials
    // start at row 13.
    addRows(mDirCount, newDirs);
    // addRows() moves the rows' contents out but leaves the vector its length, so its size still
    // counts here.
    mDirCount += int(newDirs.size());
    addRows(int(mRows.size()), newMaterials);
    if (added > 0)
        emit countChanged();
    // The end shows by a reply without materials, even if it brought folders. A short page of 4
    // materials leaves more to be asked for, and the next, empty one ends it.
    if (materials.isEmpty())
        mHasMore = false;
    if (materials.isEmpty() || advanced)
        emit pageChanged();
    return true;
}

QString TQMaterialDirContentModel::stateText(int processState)
{
    switch (processState) {
    case 1:
        return QStringLiteral("(等待转换中)");
    case 2:
        return QStringLiteral("(转换中)");
    case 3:
        return QStringLiteral("(转换失败)");
    // States 0 and 4 are usable and need no text. Another unknown state also shows none, but
    // isUsable() still keeps it from being ticked.
    default:
        return QString();
    }
}

// False is kept for numbers out of range, which cost the material its row. A missing or unreadable
// time returns true with an empty text, and the row stays.
bool TQMaterialDirContentModel::updatedText(const QJsonValue &updatedAt, QString *shown)
{
    // The service writes a time text; seconds or milliseconds since the
    // epoch are read too.
    shown->clear();
    QDateTime when;
    const QString text = updatedAt.isString() ? updatedAt.toString() : QString();
    bool numeric = updatedAt.isDouble();
    qint64 number = 0;
    if (numeric) {
        // Checked before it is converted: a number no time can be (past the
        // year 9999 in milliseconds, not finite) does not fit the integer.
        const double value = updatedAt.toDouble();
        // Written as a negated test so that a value that is not a number, for which every
        // comparison is false, is refused as well.
        if (!(value > -double(kLatestUpdateMs) && value <= double(kLatestUpdateMs)))
            return false;
        number = qint64(value);
    } else {
        // Digits as text count as a number from here on. "2024-05-01 10:00:00" fails this parse,
        // leaves numeric false and goes on to the date formats below.
        number = text.toLongLong(&numeric);
        if (numeric && (number < -kLatestUpdateMs || number > kLatestUpdateMs))
            return false;
    }
    // Larger numbers are milliseconds, smaller ones seconds: 1700000000 is multiplied to
    // 1700000000000, which would itself be taken as it is. A JSON number of zero or less gives no
    // time, so the line stays empty.
    if (numeric && number > 0)
        when = QDateTime::fromMSecsSinceEpoch(number > 100000000000LL ? number : number * 1000);
    else if (!text.isEmpty()) {
        when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!when.isValid())
            when = QDateTime::fromString(text, Qt::ISODate);
    }
    // The locale is fixed to Chinese so that the weekday suits the Chinese pattern whatever
    // language the system uses.
    if (when.isValid())
        *shown = QLocale(QLocale::Chinese, QLocale::China).toString(when, QStringLiteral("MM月dd日 ddd hh:mm 更新"));
    return true;
}
