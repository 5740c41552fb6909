#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <vector>

// One folder view of the material chooser: the folder's sub-folders and
// materials as rows (folders first, each in the order the pages brought
// them, each id once), which page of which material type was asked last,
// whether more may follow, and which materials the teacher ticked.
// Materials the course already has start ticked and stay so; they are not
// counted and not reported. The chooser's layout owns it. GUI thread only.
class TQMaterialDirContentModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(qint64 dirID READ dirID NOTIFY folderChanged)
    Q_PROPERTY(int dirType READ dirType NOTIFY folderChanged)
    Q_PROPERTY(QString dirName READ dirName NOTIFY folderChanged)
    Q_PROPERTY(QString title READ title NOTIFY folderChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY folderChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY forwardChanged)
    Q_PROPERTY(int materialType READ materialType NOTIFY pageChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(int pageSize READ pageSize CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pageChanged)
    Q_PROPERTY(QString footerText READ footerText NOTIFY pageChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString finishText READ finishText NOTIFY selectionChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    static constexpr int kPageSize = 10;
    // Folder types of the library.
    enum DirType { kUserDir = 0, kRootDir = 1, kRecentDir = 2, kBookReferenceDir = 3, kBookShareDir = 4 };
    enum Role {
        KindRole = Qt::UserRole + 1, // "dir" or "material"
        IdRole,                      // dir or material id (64-bit)
        NameRole,
        DirTypeRole,
        IconRole,                    // a folder's picture
        MaterialTypeRole,
        ProcessStateRole,
        StateTextRole,               // "" for a usable material
        PreviewUrlRole,
        PreviewWidthRole,
        PreviewHeightRole,
        UpdatedTextRole,             // "MM月dd日 ddd hh:mm 更新" in Chinese
        SelectableRole,              // usable and not in the course yet
        CheckedRole,
        InCourseRole,
    };

    // `inCourse`: the ids of the course's materials, shown ticked and fixed.
    // `hasParentView`: a view below this one to go back to.
    TQMaterialDirContentModel(qint64 dirID, const QString &dirName, const QSet<qint64> &inCourse, bool hasParentView,
                              QObject *parent = nullptr);
    ~TQMaterialDirContentModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    qint64 dirID() const { return mDirID; }
    int dirType() const { return mDirType; }
    QString dirName() const { return mDirName; }
    // The folder's name, "资料库" for an unnamed one.
    QString title() const;
    bool canGoBack() const;
    bool canGoForward() const { return mForwardDirID >= 0; }
    Q_INVOKABLE qint64 forwardDirID() const { return mForwardDirID; }
    Q_INVOKABLE QString forwardDirName() const { return mForwardDirName; }
    int materialType() const { return mMaterialType; }
    int page() const { return mPage; }
    int pageSize() const { return kPageSize; }
    bool hasMore() const { return mHasMore; }
    QString footerText() const;
    int selectedCount() const;
    QString finishText() const;

    // Page 1 of the folder: empties the rows and asks for it (pageWanted);
    // what was ticked stays ticked.
    Q_INVOKABLE void reload();
    // A type of the menu (0 all, 1 documents, 3 video, 4 images); another
    // type than the shown one reloads.
    Q_INVOKABLE void setMaterialType(int type);
    // The next page of the same folder and type, while more may follow.
    Q_INVOKABLE void loadMore();
    // Ticks or unticks a selectable material row; false when it cannot change.
    Q_INVOKABLE bool toggle(int row);
    // {"prepareID": id} per ticked, changeable material, in the order ticked,
    // shown under the chosen type or not.
    Q_INVOKABLE QJsonArray prepareData() const;
    // A child folder opened from this view, which forward reopens.
    void setForwardFolder(qint64 dirID, const QString &dirName);

    // A "file/getDirContents" reply for this view: the folder's id, type and
    // name, then its new folders and materials, at most a page of each; an
    // entry without an id is left out. A reply of another folder (one asked
    // by a view closed since), or whose lists are no lists, is refused with a
    // log line: false.
    bool addDirContents(const QJsonObject &reply);

signals:
    void pageWanted(qint64 dirID, int page, int pageSize, int materialType);
    void folderChanged();
    void forwardChanged();
    void pageChanged();
    void selectionChanged();
    void countChanged();

private:
    struct Row
    {
        bool isDir = false;
        qint64 id = 0;
        QString name;
        int dirType = 0;
        int materialType = 0;
        int processState = 0;
        QString previewUrl;
        int previewWidth = 0;
        int previewHeight = 0;
        QString updatedText;
        bool inCourse = false;
        bool checked = false;
    };

    static bool isUsable(int processState) { return processState == 0 || processState == 4; }
    static QString stateText(int processState);
    // The latest update time a material may carry: the end of the year 9999,
    // in milliseconds since the epoch.
    static constexpr qint64 kLatestUpdateMs = 253402300799999LL;
    // The row's update line of "updated_at" (empty when there is none or it
    // cannot be read); false when it is a number out of any time's range.
    static bool updatedText(const QJsonValue &updatedAt, QString *shown);
    // Inserts rows at `at` as one change of the model.
    void addRows(int at, std::vector<Row> &rows);
    // Asks for `page`; the view's page becomes it once the reply came.
    void request(int page);

    qint64 mDirID;
    int mDirType = kUserDir;
    QString mDirName;
    const QSet<qint64> mInCourse;
    const bool mHasParentView;
    qint64 mForwardDirID = -1;
    QString mForwardDirName;
    int mMaterialType = 0;
    int mPage = 1;
    int mRequestedPage = 1;
    bool mHasMore = true;
    int mDirCount = 0; // folder rows come first
    std::vector<Row> mRows;
    // The materials ticked here, in the order ticked; kept over type changes
    // and page loads, so a tick outlives the rows that show it.
    std::vector<qint64> mTicked;
    QSet<qint64> mDirIds;
    QSet<qint64> mMaterialIds;
};
