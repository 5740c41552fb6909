/*
 * Checks how file and page records are read from JSON, copied, and tied to the drawings shown on a
 * page. The parsing tests feed numbers, texts and malformed values into the same fields and
 * compare the results. The page tests call resetDrawings() or initBlankPage(), then compare the
 * lists of shown elements with the lists of owned ones: a page deletes what it owns, while the
 * shown lists merely point. Destruction is observed through global counters, which a test has to
 * zero before use. The board size is global as well and is set again before each test.
 */
#include "actions/TQActionHelpers.h"
#include "modules/live/bean/FileBean.h"
#include "modules/live/draws/TQBoardSize.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQPath.h"
#include "utils/storage/FileUtils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "StdTestPrinting.h"

#include <vector>

// Lets QTest::addColumn and QFETCH carry the vector through QVariant.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Counts how often paths and page-state records are destroyed.
int g_pathsDeleted = 0;
// Both counters outlive a single test, so each test that reads one sets it to 0 first.
int g_recordsDeleted = 0;

// Deleted through a TQPath pointer by the page; the virtual destructor makes the count reliable.
class CountedPath : public TQPath
{
public:
    CountedPath() : TQPath(1, 101, 3, 0, 1) {}
    ~CountedPath() override { ++g_pathsDeleted; }
};

// Stands in for a page-state record, so that clearing the records can be seen from outside.
class CountedRecord : public FileBean::PageStateRecord
{
public:
    ~CountedRecord() override { ++g_recordsDeleted; }
};

// The attribute size is the image's own size, from which the page derives the height of its
// background element.
QJsonObject pageWithAttribute(int width, int height)
{
    return QJsonObject{{"file_url", "http://h/p.png"},
                       {"attribute", QJsonObject{{"width", width}, {"height", height}}}};
}

} // namespace

class TestFileRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void timeLine_data();
    void timeLine();
    void fileFieldsFromNumbersAndTexts();
    void correlationType();
    void briefListsReplaceTheirContent();
    void selectionIsNotCopiedButAssigned();
    void backgroundSize_data();
    void backgroundSize();
    void resetDrawingsTag_data();
    void resetDrawingsTag();
    void resetKeepsOwnedAndDropsShown();
    void blankPage();
    void copyStartsEmpty();
    void destructionDeletesEachOwnedOnce();
    void localFilePath();
    void debugTexts();
};

void TestFileRecords::init()
{
    // backgroundSize() and blankPage() change this global size; without the reset, later tests
    // would depend on the order they run in.
    setBoardSize(1000, 640);
}

// The field arrives either as a JSON array or as text holding one. Anything else, including text
// that parses to an object, gives an empty list and no error.
void TestFileRecords::timeLine_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<std::vector<int>>("expected");
    const std::vector<int> tens{10, 20, 30};
    QTest::newRow("text") << QJsonValue("[10,20,30]") << tens;
    QTest::newRow("array") << QJsonValue(QJsonArray{10, 20, 30}) << tens;
    QTest::newRow("empty text") << QJsonValue("") << std::vector<int>();
    QTest::newRow("not json") << QJsonValue("abc") << std::vector<int>();
    QTest::newRow("text object") << QJsonValue("{\"a\":1}") << std::vector<int>();
    QTest::newRow("empty array") << QJsonValue(QJsonArray()) << std::vector<int>();
    QTest::newRow("number") << QJsonValue(12) << std::vector<int>();
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << std::vector<int>();
    // Elements keep their place even when unusable, so the list length always matches the input.
    // 2.5 turns into 0 and not 2, since QJsonValue::toInt() falls back to its default for a number
    // that is not whole.
    QTest::newRow("non-numbers are 0") << QJsonValue(QJsonArray{"7", 5, QJsonValue(), 2.5, true})
                                       << std::vector<int>{0, 5, 0, 0, 0};
    QTest::newRow("text with non-numbers") << QJsonValue("[\"x\", 4]") << std::vector<int>{0, 4};
}

void TestFileRecords::timeLine()
{
    QFETCH(QJsonValue, value);
    QFETCH(std::vector<int>, expected);
    QJsonObject json;
    // An undefined value stands for a missing key, so nothing is inserted for that row.
    if (!value.isUndefined())
        json.insert("time_line", value);
    QCOMPARE(Attribute(json).timeLine, expected);
}

void TestFileRecords::fileFieldsFromNumbersAndTexts()
{
    // The types are mixed on purpose: text fields are given numbers and number fields are given
    // text. Null and missing fields both read as empty text.
    const FileBaseBean file(QJsonObject{{"file_id", 12345},
                                        {"file_name", "讲义.png"},
                                        {"file_url", "http://h/a.png"},
                                        {"file_size", 2048},
                                        {"file_type", QJsonValue()},
                                        {"attribute", QJsonObject{{"width", "640"}, {"height", 480.0},
                                                                  {"duration", 2.5}, {"index_url", 7}}}});
    QCOMPARE(file.fileId, std::string("12345"));
    QCOMPARE(file.fileName, std::string("讲义.png"));
    QCOMPARE(file.fileSize, std::string("2048"));
    QCOMPARE(file.fileType, std::string());
    QCOMPARE(file.fileMd5, std::string());
    QCOMPARE(file.attribute.width, 640);
    QCOMPARE(file.attribute.height, 480);
    // 2.5 is no whole number and reads as 0, whereas the 480.0 above is whole and is accepted.
    QCOMPARE(file.attribute.duration, 0);
    QCOMPARE(file.attribute.indexUrl, std::string("7"));
    // Selection is a state of the running program and starts out false. The size check below uses
    // seven digits because default floating-point formatting with six significant digits would
    // turn 1234567 into 1.23457e+06.
    QCOMPARE(file.isSelect, false);
    // A large number keeps every digit.
    QCOMPARE(FileBaseBean(QJsonObject{{"file_size", 1234567}}).fileSize, std::string("1234567"));
}

void TestFileRecords::correlationType()
{
    // A default-constructed record has -999, while one read from JSON without a type has 0, so the
    // two cases can be told apart.
    QCOMPARE(Correlation().type, -999);
    QCOMPARE(Correlation(QJsonObject()).type, 0);
    const Correlation read(QJsonObject{{"type", "3"}, {"data", QJsonObject{{"file_id", "d"}}}});
    QCOMPARE(read.type, 3);
    QCOMPARE(read.data.fileId, std::string("d"));
    QCOMPARE(read.name, std::string());
}

void TestFileRecords::briefListsReplaceTheirContent()
{
    // The 5 among the correlations is not skipped: it yields a default entry, which keeps the
    // count at 2. Extras that are not an array leave that list empty.
    FileBriefBean brief(QJsonObject{{"material_page_id", 501},
                                    {"material_page_number", 2},
                                    {"correlations", QJsonArray{QJsonObject{{"type", 1}}, 5}},
                                    {"material_page_extras", "not an array"}});
    QCOMPARE(brief.materialPageId, std::string("501"));
    QCOMPARE(brief.materialPageNumber, std::string("2"));
    QCOMPARE(int(brief.correlations.size()), 2);
    QCOMPARE(brief.correlations[1].type, 0); // an element that is no object reads as empty
    QVERIFY(brief.materialPageExtras.empty());

    // The setter replaces: one entry remains, not the two from the constructor plus a third.
    brief.setCorrelations(QJsonArray{QJsonObject{{"type", 9}}});
    QCOMPARE(int(brief.correlations.size()), 1);
    QCOMPARE(brief.correlations[0].type, 9);
    brief.setMaterialPageExtras(QJsonArray{QJsonObject{{"file_url", "x"}}, QJsonObject{{"file_url", "y"}}});
    QCOMPARE(int(brief.materialPageExtras.size()), 2);
    QCOMPARE(brief.materialPageExtras[1].fileUrl, std::string("y"));
}

void TestFileRecords::selectionIsNotCopiedButAssigned()
{
    FileBaseBean selected(QJsonObject{{"file_id", "a"}});
    selected.isSelect = true;
    // The copy constructor drops the selection, while the assignment below carries it over.
    const FileBaseBean copy(selected);
    QCOMPARE(copy.fileId, std::string("a"));
    QCOMPARE(copy.isSelect, false);
    FileBaseBean assigned;
    assigned = selected;
    QCOMPARE(assigned.isSelect, true);

    // A list that grows moves its records and keeps their selection.
    std::vector<FileBaseBean> list(1, selected);
    // Needed because the vector filled its element by copying, which cleared the flag.
    list[0].isSelect = true;
    // Forty additions force the vector to reallocate. It moves its elements only if the move
    // constructor is noexcept; otherwise it copies them, and the selection would be lost.
    for (int i = 0; i < 40; ++i)
        list.emplace_back();
    QCOMPARE(list[0].isSelect, true);
}

// The element always takes the board's width, and its height is board width * image height / image
// width. For 2000x1500 on a board 1000 wide that is 1000 * 1500 / 2000 = 750. The board's height
// does not limit the result, as the portrait row shows with 1500 against 640.
void TestFileRecords::backgroundSize_data()
{
    QTest::addColumn<int>("imageWidth");
    QTest::addColumn<int>("imageHeight");
    QTest::addColumn<int>("boardWidth");
    QTest::addColumn<int>("boardHeight");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("2000x1500") << 2000 << 1500 << 1000 << 640 << 1000 << 750;
    QTest::newRow("1000x640") << 1000 << 640 << 1000 << 640 << 1000 << 640;
    QTest::newRow("portrait 600x900") << 600 << 900 << 1000 << 640 << 1000 << 1500;
    QTest::newRow("width 0") << 0 << 1500 << 1000 << 640 << 1000 << 640;
    // A width of 1 or less is treated as unknown and the whole board size is used. From 2 on the
    // ratio counts: 1000 * 3 / 2 = 1500.
    QTest::newRow("width 1") << 1 << 1500 << 1000 << 640 << 1000 << 640;
    QTest::newRow("width 2") << 2 << 3 << 1000 << 640 << 1000 << 1500;
    QTest::newRow("truncates") << 3 << 1 << 1000 << 640 << 1000 << 333;
    QTest::newRow("negative width") << -5 << 100 << 1000 << 640 << 1000 << 640;
    QTest::newRow("height 0") << 2000 << 0 << 1000 << 640 << 1000 << 0;
    // The formula would give -5; a height below zero becomes 0.
    QTest::newRow("negative height") << 2000 << -10 << 1000 << 640 << 1000 << 0;
    // 1000 * 2147483647 does not fit into an int, and neither does the quotient after dividing by
    // 2, so the height is capped at the largest int.
    QTest::newRow("product beyond int") << 2 << 2147483647 << 1000 << 640 << 1000 << 2147483647;
    QTest::newRow("resized board") << 2000 << 1500 << 1400 << 900 << 1400 << 1050;
}

void TestFileRecords::backgroundSize()
{
    QFETCH(int, imageWidth);
    QFETCH(int, imageHeight);
    QFETCH(int, boardWidth);
    QFETCH(int, boardHeight);
    QFETCH(int, width);
    QFETCH(int, height);
    // Has to come before resetDrawings(), which computes the element's size from the board as it
    // is at that moment.
    setBoardSize(boardWidth, boardHeight);
    FileBean page(pageWithAttribute(imageWidth, imageHeight));
    page.resetDrawings(7);
    // Exactly one background element is shown after a reset, and the page owns it, so the test
    // does not delete it.
    QCOMPARE(page.mReservoirBackgroundElements.size(), 1);
    const TQDrawingElement *element = page.mReservoirBackgroundElements.first();
    QCOMPARE(element->kind, int(TQDrawingElement::PageImage));
    QCOMPARE(element->x, 0);
    QCOMPARE(element->y, 0);
    QCOMPARE(element->width, width);
    QCOMPARE(element->height, height);
    QCOMPARE(element->url, QString("http://h/p.png"));
}

// A positive tag is used as given; 0 and negative values ask for a fresh sequence number.
void TestFileRecords::resetDrawingsTag_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("expected"); // -1: the next sequence number
    QTest::newRow("7") << 7 << 7;
    QTest::newRow("0") << 0 << -1;
    QTest::newRow("negative") << -3 << -1;
}

void TestFileRecords::resetDrawingsTag()
{
    QFETCH(int, tag);
    QFETCH(int, expected);
    // Fixes the counter so that the next number drawn is known to be 4001.
    setSequenceCounterForTest(4000);
    FileBean page;
    page.resetDrawings(tag);
    QCOMPARE(page.mOwnedBackgroundElements.first()->tag, expected == -1 ? 4001 : expected);
}

// Resetting empties what is shown but deletes none of the owned paths or background elements;
// those live until the page itself is destroyed. The inner scope ends the page's life so that this
// can be counted.
void TestFileRecords::resetKeepsOwnedAndDropsShown()
{
    g_recordsDeleted = 0;
    g_pathsDeleted = 0;
    {
        FileBean page(pageWithAttribute(2000, 1500));
        auto *path = new CountedPath;
        page.mOwnedPaths.append(path);
        page.mVisiblePaths.append(path);
        // Lives on the stack and appears in the shown lists only. A reset that deleted what it
        // removes from those lists would free memory that was never allocated.
        TQDrawingElement pasted(99); // the drawing engine's own element
        page.mReservoirBackgroundElements.append(&pasted);
        page.mReservoirForegroundElements.append(&pasted);
        page.mPageState.records.emplace_back(new CountedRecord);
        page.mPageState.topOffset = 300;
        page.mPageState.extraValue = 4;
        page.mPageState.extraIndex = 8;
        page.mPageState.canvasWidth = 1000;
        page.mPageState.canvasHeight = 640;

        // Two calls in a row show that owned elements pile up while the shown list is rebuilt. Tag
        // 0 makes each call draw its own number, so the two tags differ.
        page.resetDrawings(0);
        page.resetDrawings(0);
        // The reset covers part of the page state: the offset, the extra value and the records go,
        // while the extra index and the canvas size stay.
        QCOMPARE(page.mPageState.topOffset, 0);
        QCOMPARE(page.mPageState.extraValue, 0);
        QCOMPARE(page.mPageState.extraIndex, 8);
        QCOMPARE(page.mPageState.canvasWidth, 1000);
        QCOMPARE(page.mPageState.canvasHeight, 640);
        QVERIFY(page.mPageState.records.empty());
        QCOMPARE(g_recordsDeleted, 1);
        QVERIFY(page.mVisiblePaths.isEmpty());
        QVERIFY(page.mReservoirForegroundElements.isEmpty());
        QCOMPARE(page.mReservoirBackgroundElements.size(), 1);
        QCOMPARE(page.mOwnedPaths.size(), 1);
        // Each reset adds an element the page owns; the shown one is the newest.
        QCOMPARE(page.mOwnedBackgroundElements.size(), 2);
        QCOMPARE(page.mReservoirBackgroundElements.first(), page.mOwnedBackgroundElements.last());
        QVERIFY(page.mOwnedBackgroundElements.first()->tag != page.mOwnedBackgroundElements.last()->tag);
        // The path has left the visible list but is still owned, so it must be alive here and
        // deleted once the scope closes.
        QCOMPARE(g_pathsDeleted, 0);
    }
    QCOMPARE(g_pathsDeleted, 1);
}

void TestFileRecords::blankPage()
{
    setBoardSize(1200, 800);
    FileBean page(pageWithAttribute(2000, 1500));
    page.initBlankPage();
    // value(0) returns null for an empty list, where first() would assert, so the check below can
    // fail cleanly.
    const TQDrawingElement *element = page.mReservoirBackgroundElements.value(0);
    QVERIFY(element);
    // The page has an image address, yet a blank page does not show it.
    QVERIFY(element->url.isEmpty());
    QVERIFY(element->tag > 0);
    QCOMPARE(element->width, 1200);
    // 1200 * 1500 / 2000 = 900, so the board's height of 800 plays no part.
    QCOMPARE(element->height, 900); // the page's own size still sets the aspect
}

// A copy takes over the file data and its lists but none of the drawings, page state or cached
// path. Sharing the owned pointers would make both pages delete the same objects.
void TestFileRecords::copyStartsEmpty()
{
    g_pathsDeleted = 0;
    FileBean page(QJsonObject{{"file_url", "http://h/p.png"},
                              {"file_size", "10"},
                              {"material_page_extras", QJsonArray{QJsonObject{{"file_url", "e"}}}},
                              {"correlations", QJsonArray{QJsonObject{{"type", 1}}}}});
    page.resetDrawings(3);
    page.mOwnedPaths.append(new CountedPath);
    page.mPageState.topOffset = 50;
    page.mLocalFilePath = "/somewhere";
    {
        const FileBean copy(page);
        QCOMPARE(copy.fileUrl, page.fileUrl);
        QCOMPARE(copy.fileSize, std::string("10"));
        QCOMPARE(int(copy.materialPageExtras.size()), 1);
        QCOMPARE(int(copy.correlations.size()), 1);
        QVERIFY(copy.mOwnedPaths.isEmpty());
        QVERIFY(copy.mOwnedBackgroundElements.isEmpty());
        QVERIFY(copy.mReservoirBackgroundElements.isEmpty());
        QCOMPARE(copy.mPageState.topOffset, 0);
        // A fresh page state starts with -1 here, unlike the other fields checked, which start at
        // 0 or empty.
        QCOMPARE(copy.mPageState.extraIndex, -1);
        QVERIFY(copy.mLocalFilePath.empty());
    }
    // The copy is gone by now; its destructor must not have touched the path of the original.
    QCOMPARE(g_pathsDeleted, 0);
    QCOMPARE(page.mOwnedPaths.size(), 1);
    QCOMPARE(page.mReservoirBackgroundElements.first()->tag, 3);
}

// Owned lists may name the same object more than once, and the destructor has to delete it a
// single time. Three entries in the owned paths stand for two objects, hence the expected count of
// 2. The visible list adds no deletion.
void TestFileRecords::destructionDeletesEachOwnedOnce()
{
    g_pathsDeleted = 0;
    g_recordsDeleted = 0;
    {
        FileBean page;
        page.resetDrawings(1);
        auto *path = new CountedPath;
        // Listed twice among the owned paths and once among the visible ones.
        page.mOwnedPaths << path << path << new CountedPath;
        page.mVisiblePaths << path;
        auto *cover = new TQDrawingElement(5);
        page.mOwnedForegroundElements << cover;
        page.mReservoirForegroundElements << cover;
        page.mOwnedBackgroundElements << page.mOwnedBackgroundElements.first(); // twice
        page.mPageState.records.emplace_back(new CountedRecord);
    }
    // ASan reports a double delete of the elements; the counters show the paths.
    QCOMPARE(g_pathsDeleted, 2);
    QCOMPARE(g_recordsDeleted, 1);
}

void TestFileRecords::localFilePath()
{
    // The process id makes the cached name differ between runs in parallel, so they do not find or
    // remove each other's file.
    const QString url = QStringLiteral("http://127.0.0.1:18480/files/course/local-%1.png").arg(QCoreApplication::applicationPid());
    FileBean page(QJsonObject{{"file_url", url}});
    // Nothing is cached yet, so the path is empty. This miss must not be remembered, because the
    // same page finds the file once it exists.
    QCOMPARE(page.getLocalFilePath(), std::string());

    const QString cached = FileUtils::getResourceFileFromUrl(url);
    QFile file(cached);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    QCOMPARE(page.getLocalFilePath(), cached.toStdString());
    // Found once, kept.
    QVERIFY(QFile::remove(cached));
    // The file is gone, yet the path stays: after a hit the page answers from its stored value
    // without looking at the disk again.
    QCOMPARE(page.getLocalFilePath(), cached.toStdString());
    QCOMPARE(FileBean().getLocalFilePath(), std::string());
}

void TestFileRecords::debugTexts()
{
    // The address contains %1 on purpose. Text built with chained QString::arg() calls could
    // replace it with a later value; it has to come out unchanged.
    const Attribute attribute(QJsonObject{
        {"width", 4}, {"height", 3},
        {"preview_image", QJsonObject{{"file_url", "u%1"}, {"attribute", QJsonObject{{"width", 2}, {"height", 1}}}}}});
    QCOMPARE(attribute.toString(),
             std::string("Attribute(width=4; height=3; previewImage=PreviewImage(fileUrl='u%1'; "
                         "Attribute=PreviewImage(width='2'; height='1')))"));
    // rfind() with position 0 tests for a prefix, so just the beginning of this long text is
    // pinned.
    QVERIFY(FileBean().toString().rfind("FileBaseBean(fileId='$fileId';", 0) == 0);
    QCOMPARE(Correlation().toString(), std::string("Correlation(type=$type; data=$data; name='$name')"));
}

QTEST_GUILESS_MAIN(TestFileRecords)
#include "tst_filerecords.moc"
