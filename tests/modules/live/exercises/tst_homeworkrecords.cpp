// The per-student records of a homework review: which picture a record
// hands out, its JSON for the panel, the page copy, and the review board's
// data source over the shown record.
#include "actions/drawing/TQDrawingActionSave.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeWorkDrawDataSourceInterface.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"
#include "modules/login/LoginManager.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

// These tests check a single student's record first, then the copy made of a handout page, and
// last the board's data source over a whole layout. The picture test runs once per table row, on
// records built by a shared helper whose addresses and file names are plain strings with no server
// behind them. The last test is one sequence: no homework running, one running with nobody shown,
// then a shown student. Its steps depend on the marks and actions left by the ones before, so
// their order matters.
class TestHomeworkRecords : public QObject
{
    Q_OBJECT

private slots:
    void pictureOfRecord_data();
    void pictureOfRecord();
    void freshRecordJson();
    void pageCopy();
    void dataSourceFollowsShownRecord();
};

namespace {

// A record with a downloaded picture; `turned` lists the turn versions
// (1..3) that were made and uploaded.
std::unique_ptr<TQSingleOnsiteData> recordWithPicture(QList<int> turned)
{
    auto record = std::make_unique<TQSingleOnsiteData>(20001, "李明");
    record->currentImageUrl = "http://h/0.png";
    // This has to come before the loop, which writes through images[1] to images[3] and so needs
    // those entries to exist. Turns left out of the list get no address here, and the fallback row
    // relies on that.
    record->resetVersions("http://h/0.png", "/tmp/0.png", QSize(400, 300), 9);
    for (int i : turned) {
        record->images[size_t(i)]->url = "http://h/" + std::to_string(i) + ".png";
        record->images[size_t(i)]->localFile = "/tmp/" + std::to_string(i) + ".png";
        // Odd turns swap the sides: turns 1 and 3 are 300 by 400, turn 2 is 400 by 300 again.
        record->images[size_t(i)]->size = i % 2 ? QSize(300, 400) : QSize(400, 300);
    }
    return record;
}

} // namespace

void TestHomeworkRecords::pictureOfRecord_data()
{
    QTest::addColumn<QList<int>>("turned");
    QTest::addColumn<int>("rotationCount");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("critiqued");
    QTest::addColumn<QString>("current");   // currentRotatedImage's address, "" for null
    QTest::addColumn<QString>("pasted");    // getSelectedHomeworkImage's address, "" for null

    QTest::newRow("unturned") << QList<int>{} << 0 << true << "" << "http://h/0.png" << "http://h/0.png";
    // Four turns come back to the start, so 5 % 4 = 1 picks the first turned version.
    QTest::newRow("five turns use the 90 degree version")
        << QList<int>{1} << 5 << true << "" << "http://h/1.png" << "http://h/1.png";
    // Only turn 1 was uploaded, so a count of 2 gives no current picture, while the paste goes
    // back to the unturned one.
    QTest::newRow("turned version without address falls back for the paste")
        << QList<int>{1} << 2 << true << "" << "" << "http://h/0.png";
    QTest::newRow("uploaded marked copy is pasted")
        << QList<int>{1} << 1 << true << "http://h/marked.jpg" << "http://h/1.png" << "http://h/marked.jpg";
    // The selection decides only about the paste; the current picture is still handed out.
    QTest::newRow("not selected pastes nothing")
        << QList<int>{1} << 1 << false << "http://h/marked.jpg" << "http://h/1.png" << "";
}

void TestHomeworkRecords::pictureOfRecord()
{
    QFETCH(QList<int>, turned);
    QFETCH(int, rotationCount);
    QFETCH(bool, selected);
    QFETCH(QString, critiqued);
    QFETCH(QString, current);
    QFETCH(QString, pasted);

    auto record = recordWithPicture(turned);
    record->rotationCount = rotationCount;
    record->isSelected = selected;
    record->critiquedImageUrl = critiqued.toStdString();
    record->critiquedImageFile = critiqued.isEmpty() ? "" : "/tmp/marked.jpg";
    // This size differs from both 400 by 300 and 300 by 400, so a paste that has it took it from
    // the marked copy.
    record->critiquedImageSize = QSize(800, 650);

    // The caller owns what both getters return, hence the unique_ptr. The 31 passed in must come
    // back as the homework id.
    const std::unique_ptr<TQHomeworkImage> shown(record->currentRotatedImage(31));
    // Qt treats a null QString as equal to an empty one, so a null picture matches the "" in the
    // table.
    QCOMPARE(shown ? QString::fromStdString(shown->url) : QString(), current);
    const std::unique_ptr<TQHomeworkImage> paste(record->getSelectedHomeworkImage(31));
    QCOMPARE(paste ? QString::fromStdString(paste->url) : QString(), pasted);
    for (const TQHomeworkImage *image : {shown.get(), paste.get()}) {
        if (!image)
            continue;
        // Every copy handed out is upright, of this homework and this student.
        QCOMPARE(image->angle, 0);
        QCOMPARE(image->homeworkId, 31);
        QCOMPARE(image->userId, 20001);
        QCOMPARE(image->userName, std::string("李明"));
        QVERIFY(image->label.empty());
    }
    if (paste && !critiqued.isEmpty())
        QCOMPARE(paste->size, QSize(800, 650));
}

void TestHomeworkRecords::freshRecordJson()
{
    const TQSingleOnsiteData record(20001, "李明");
    // The comparison is exact: an extra key, or the id as a number instead of a string, would
    // fail.
    const QJsonObject expected{{"userID", "20001"},   {"userName", "李明"},    {"isCritique", false},
                               {"isSelected", false}, {"isHaveToSee", false}, {"timeTemporal", "0"}};
    QCOMPARE(record.toJson(), expected);
    QCOMPARE(record.savedPathCount, -1);
    // A QSize of 0 by 0 counts as valid, so this holds only while the size is still unset.
    QVERIFY(!record.critiquedImageSize.isValid());
}

void TestHomeworkRecords::pageCopy()
{
    // The login has to be saved first, because the page copy takes its user id and name from it.
    LoginManager::saveLoginInfo(QJsonObject{
        {"accountDetails", QJsonObject{{"user_id", "10001"}, {"user_nick_name", "王老师"}}}});
    const std::unique_ptr<TQHomeworkImage> first(TQHomeworkImage::createPageCopy("http://h/page.png", 1280, 720));
    const std::unique_ptr<TQHomeworkImage> second(TQHomeworkImage::createPageCopy("http://h/page.png", 1280, 720));
    QCOMPARE(first->label, std::string("本页讲义复制"));
    QCOMPARE(first->angle, 0);
    QCOMPARE(first->size, QSize(1280, 720));
    QVERIFY(first->localFile.empty());
    QCOMPARE(first->userId, 10001);
    QCOMPARE(QString::fromStdString(first->userName), LoginManager::getNickName());
    // Equal arguments still give two different ids, while the copy constructor below keeps the id
    // it copies.
    QVERIFY(first->homeworkId != second->homeworkId);
    const TQHomeworkImage copy(*first);
    QCOMPARE(copy.label, first->label);
    QCOMPARE(copy.homeworkId, first->homeworkId);
}

void TestHomeworkRecords::dataSourceFollowsShownRecord()
{
    // Declared first and so destroyed last, as the layout and the source are both given its
    // address.
    TQLiveBroadCastContext context;
    TQOnsiteHomeworkLayout layout(nullptr, &context);
    TQOnsiteHomeWorkDrawDataSourceInterface source(nullptr, &context);

    // No homework runs: an empty page, and what is handed in is freed (the
    // sanitiser run checks that nothing leaks).
    source.sendDrawingAction(new TQDrawingActionSave);
    source.addPagePath(new TQPath(TQBrushStyle(1, 102, 3, 0), 1));
    QVERIFY(source.getPagePaths()->isEmpty());
    QCOMPARE(source.getPageCount(), 1);

    // From here the source reaches the records through this pointer.
    context.m_pRunningOnsiteHomework = &layout;
    layout.addSingleHomework(20001, "李明");
    layout.addSingleHomework(20002, "张华");
    // A repeated id adds no second record, so the count stays at two.
    layout.addSingleHomework(20001, "李明");
    QCOMPARE(layout.students().size(), 2);
    // Nobody shown yet.
    source.sendDrawingAction(new TQDrawingActionSave);
    QCOMPARE(source.getDrawingActionCount(), 0);

    layout.setCurrentStudentId(20001);
    auto *path = new TQPath(TQBrushStyle(1, 102, 3, 0), 1);
    source.addPagePath(path);
    for (int i = 0; i < 3; ++i)
        source.sendDrawingAction(new TQDrawingActionSave);
    // Only the three actions sent while a student is shown count; the two sent earlier do not.
    QCOMPARE(source.getDrawingActionCount(), 3);
    QCOMPARE(*source.getPagePaths(), QList<TQPath *>{path});

    // A press takes the paste mark away and says so to the panel.
    TQSingleOnsiteData *shown = layout.shownRecord();
    shown->isSelected = true;
    // The spy starts after the mark is set, so the one signal it counts comes from the touch.
    QSignalSpy selected(&layout, &TQOnsiteHomeworkLayout::userImageSelected_signal);
    source.onBoardTouched();
    QVERIFY(!shown->isSelected);
    QVERIFY(shown->touchedSinceSave);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(1).toBool(), false);

    // The other student keeps his own page.
    layout.setCurrentStudentId(20002);
    QVERIFY(source.getPagePaths()->isEmpty());
    QCOMPARE(source.getDrawingActionCount(), 0);
    // Cleared marks stay owned by their record (undo snapshots point at them).
    layout.setCurrentStudentId(20001);
    source.clearPagePaths();
    QVERIFY(source.getPagePaths()->isEmpty());
    QCOMPARE(shown->ownedPaths.size(), 1);
    // The same pointer can be put back because clearing the page did not free the path.
    source.setPagePaths({path});
    QCOMPARE(source.getPagePaths()->size(), 1);
    QCOMPARE(source.reservoirForegroundElements()->size(), 0);
    // The layout is destroyed before the context, so the pointer to it is dropped first.
    context.m_pRunningOnsiteHomework = nullptr;
}

QTEST_MAIN(TestHomeworkRecords)
#include "tst_homeworkrecords.moc"
