// The material chooser of a class window opened through the class harness,
// driven as the teacher drives it: "添加资料" in the teaching assistant opens
// it, and every later step is a click, double click or wheel turn on the
// chooser's own items in the class page's QQuickView (offscreen). The stand-in
// service answers from its fixtures: a library whose top level holds two
// folders and materials in every processing state (ids beyond 2^31 among
// them), a second page that repeats a folder and a material, a third that is
// empty, a child folder, and the add and detail endpoints. Assertions look at
// what the service received and at what the page and the class show: an
// added material's pages in the assistant's list, on the page control and
// drawn on the board.
#include "ClassHarness.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "VisibleQuickItem.h"
#include "WheelTurn.h"

#include "base/dialog/CMessageBox.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/material/TQLiveMaterialListLayout.h"
#include "modules/live/material/TQMaterialDirContentModel.h"
#include "platform/http/ApiPaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kDetail = ApiPaths::kGetCourseMaterialDetail;
const QString kDir = ApiPaths::kGetDirContents;
const QString kPrepare = ApiPaths::kPrepareCourseSchedule;

// The form of a request without the fields every request carries.
QStringList ownFields(const StandInService::Request &request)
{
    QStringList fields;
    for (const auto &field : request.form)
        if (field.first != "userID" && field.first != "userToken" && field.first != "orgID")
            fields << field.first + "=" + field.second;
    return fields;
}

struct OpenClass
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;

    OpenClass()
    {
        TQDataModelBean::m_pOngoingCourse = nullptr;
        window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    }
    ~OpenClass()
    {
        harness.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QQuickView *view() const { return window->quickView(); }
    QQuickItem *page() const { return view()->rootObject(); }
    TQLiveMaterialListLayout *chooser() const
    {
        return qobject_cast<TQLiveMaterialListLayout *>(
            view()->rootContext()->contextProperty(QStringLiteral("materialListLayout")).value<QObject *>());
    }
    QQuickItem *layer() const { return page()->findChild<QQuickItem *>(QStringLiteral("materialListLayout")); }
    // The folder view on top (the only one shown).
    QQuickItem *top() const { return visibleQuickItem(layer(), QStringLiteral("dirContent")); }
    TQMaterialDirContentModel *folder() const { return chooser()->topFolder(); }
    QQuickItem *list() const { return visibleQuickItem(top(), QStringLiteral("folderRows")); }

    void click(QQuickItem *item)
    {
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, quickItemCentre(item));
    }
    void doubleClick(QQuickItem *item)
    {
        // A double click is a press-release pair followed by a second one.
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, quickItemCentre(item));
    }

    // Turns the wheel over the folder's rows until the named row lies
    // wholly inside them; the row, or null when it never came.
    QQuickItem *row(const QString &name)
    {
        QQuickItem *rows = list();
        if (!rows)
            return nullptr;
        const QRectF inside = rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height()));
        for (int turn = 0; turn < 80; ++turn) {
            QQuickItem *item = visibleQuickItem(rows, name);
            QRectF at;
            if (item) {
                at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                if (inside.contains(at))
                    return item;
            }
            // Up when the row lies above what is shown, else down.
            bool above = item && at.top() < inside.top();
            if (!item && name != QLatin1String("loadMoreFooter")) {
                int first = -1;
                QMetaObject::invokeMethod(rows, "indexAt", Q_RETURN_ARG(int, first), Q_ARG(qreal, 1),
                                          Q_ARG(qreal, rows->property("contentY").toReal() + 1));
                above = rowIndex(name) < first;
            }
            if (!turnWheelOver(view(), rows, above)) {
                // A wheel turn right after another flick may be swallowed
                // by the flick's end; the list is moved as its scroll bar
                // would move it.
                const int index = name == QLatin1String("loadMoreFooter") ? folder()->rowCount() - 1 : rowIndex(name);
                QMetaObject::invokeMethod(rows, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 2 /* Contain */));
                if (name == QLatin1String("loadMoreFooter"))
                    QMetaObject::invokeMethod(rows, "positionViewAtEnd");
            }
        }
        return nullptr;
    }
    // The model row of "dir_<id>" or "material_<id>".
    int rowIndex(const QString &name) const
    {
        const QString kind = name.section(QLatin1Char('_'), 0, 0);
        const qint64 id = name.section(QLatin1Char('_'), 1).toLongLong();
        for (int r = 0; r < folder()->rowCount(); ++r) {
            const QModelIndex at = folder()->index(r);
            if (folder()->data(at, TQMaterialDirContentModel::IdRole).toLongLong() == id
                && folder()->data(at, TQMaterialDirContentModel::KindRole).toString() == kind)
                return r;
        }
        return -1;
    }
    bool clickRow(const QString &name)
    {
        QQuickItem *item = row(name);
        if (item)
            click(item);
        return item != nullptr;
    }
    QQuickItem *titleItem(const char *name) const { return visibleQuickItem(top(), QLatin1String(name)); }
    QQuickItem *arrow(const char *side) const
    {
        return visibleQuickItem(visibleQuickItem(top(), QStringLiteral("folderArrows")), QLatin1String(side));
    }
    QString finishText() const { return titleItem("finishButton")->property("text").toString(); }
    QString footerText()
    {
        QQuickItem *footer = row(QStringLiteral("loadMoreFooter"));
        return footer ? footer->property("text").toString() : QString();
    }
    int materialRows() const
    {
        int n = 0;
        for (int r = 0; r < folder()->rowCount(); ++r)
            n += folder()->data(folder()->index(r), TQMaterialDirContentModel::KindRole).toString() == "material";
        return n;
    }
    QList<qint64> ids() const
    {
        QList<qint64> list;
        for (int r = 0; r < folder()->rowCount(); ++r)
            list << folder()->data(folder()->index(r), TQMaterialDirContentModel::IdRole).toLongLong();
        return list;
    }

    // The assistant's "课件" row of a course material, wholly in sight (the
    // wheel turned over the list until it is); null when it never is.
    QQuickItem *courseRow(qint64 id)
    {
        QQuickItem *rows = page()->findChild<QQuickItem *>(QStringLiteral("materials"));
        if (!rows)
            return nullptr;
        const QRectF inside = rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height()));
        for (int turn = 0; turn < 20; ++turn) {
            QQuickItem *item = visibleQuickItem(rows, QStringLiteral("materialRow%1").arg(id));
            if (item && inside.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))))
                return item;
            turnWheelOver(view(), rows, false);
        }
        return nullptr;
    }
    QString pageControlText() const
    {
        return page()->findChild<QQuickItem *>(QStringLiteral("pageText"))->property("text").toString();
    }

    // "添加资料" in the assistant's materials tab, then the top level loaded.
    bool openChooser()
    {
        harness.service().clearRequests();
        clearAllToasts();
        page()->findChild<QQuickItem *>(QStringLiteral("assistantTabs"))->setProperty("focusValue", 3);
        QQuickItem *add = page()->findChild<QQuickItem *>(QStringLiteral("addMaterialButton"));
        QQuickItem *assistant = page()->findChild<QQuickItem *>(QStringLiteral("teachingAssistant"));
        // The assistant opens by widening from the window's right edge; until
        // it is open its content, the button too, stands clipped beyond the
        // window, where no click reaches it.
        const auto ready = [this, add, assistant] {
            const QRectF button = add->mapRectToScene(add->boundingRect());
            return add->isVisible() && qFuzzyCompare(assistant->width(), assistant->property("openWidth").toReal())
                && QRectF(QPointF(0, 0), QSizeF(view()->size())).contains(button);
        };
        if (!add || !assistant || !QTest::qWaitFor(ready, 5000))
            return false;
        click(add);
        return QTest::qWaitFor([this] { return layer()->isVisible() && folder() && folder()->rowCount() > 0; },
                               10000);
    }
};

} // namespace

class TestMaterialList : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenClass> m_class;

private slots:
    void initTestCase()
    {
        m_class = std::make_unique<OpenClass>();
        QVERIFY(m_class->window);
        QVERIFY(m_class->harness.waitForTeaching());
        QVERIFY(m_class->chooser());
    }
    void cleanupTestCase() { m_class.reset(); }
    void cleanup()
    {
        if (m_class && m_class->chooser())
            m_class->chooser()->closeChooser();
        if (m_class)
            m_class->harness.service().clearReplies();
    }

    void openingLoadsTheTopLevel();
    void childFolderBackAndForward();
    void lateReplyOfAClosedFolderIsRefused();
    void typeChangeReloadsPageOne_data();
    void typeChangeReloadsPageOne();
    void pagesUntilNothingMore();
    void tickingCountsOnlyChangeableRows();
    void closingWithoutChoiceSendsNothing_data();
    void closingWithoutChoiceSendsNothing();
    void finishAddsTheTwoToTheClass();
    void largeIdsStayWhole();
    void failuresToast_data();
    void failuresToast();
    void updateTimeOutOfRangeIsRefused_data();
    void updateTimeOutOfRangeIsRefused();
    void addedMaterialShowsItsPages_data();
    void addedMaterialShowsItsPages();
    void materialTheClassCannotTakeIsNotListed();
    void picture();
};

void TestMaterialList::openingLoadsTheTopLevel()
{
    OpenClass &c = *m_class;
    QSignalSpy shown(c.chooser(), &TQLiveMaterialListLayout::showMaterialListLayout_signal);
    QVERIFY(c.openChooser());
    // The course's own materials, in its order, come along.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toJsonArray(), (QJsonArray{7001, 7002, 7003}));
    const auto asked = c.harness.service().requestsTo(kDir);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(ownFields(asked.first()), (QStringList{"materialType=0", "page=1", "pageSize=10"}));

    QCOMPARE(c.titleItem("folderTitle")->property("text").toString(), QStringLiteral("资料库"));
    QVERIFY(!c.arrow("left")->property("able").toBool());
    QVERIFY(!c.arrow("right")->property("able").toBool());
    // Folders first, then the materials in the reply's order.
    QCOMPARE(c.ids(), (QList<qint64>{7, 8, 5001, 7001, 5003, 5004, 5005, 3000000001LL, 3000000002LL, 5008, 5009,
                                      5010}));
    // Only usable materials show no state; the recent folder has its icon.
    const char *states[][2] = {{"material_5001", ""}, {"material_7001", ""}, {"material_5003", "(等待转换中)"},
                               {"material_5004", "(转换中)"}, {"material_5005", "(转换失败)"},
                               {"material_5008", ""}};
    for (const auto &state : states) {
        QQuickItem *item = c.row(QLatin1String(state[0]));
        QVERIFY2(item, state[0]);
        QCOMPARE(item->property("stateText").toString(), QString::fromUtf8(state[1]));
        QCOMPARE(visibleQuickItem(item, QStringLiteral("stateCover")) != nullptr, *state[1] != 0);
    }
    QCOMPARE(c.row("dir_8")->property("icon").toString(), QStringLiteral("../../res/material/dir_icon_recent"));
    QCOMPARE(c.row("dir_7")->property("icon").toString(), QStringLiteral("../../res/material/dir_icon_default.png"));
    QCOMPARE(c.row("material_5001")->property("updatedText").toString(), QStringLiteral("12月01日 周二 09:30 更新"));
    QCOMPARE(c.footerText(), QStringLiteral("点击加载更多"));
    QCOMPARE(c.finishText(), QStringLiteral("完成(0)"));
}

void TestMaterialList::childFolderBackAndForward()
{
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    QQuickItem *root = c.top();
    c.harness.service().clearRequests();

    c.doubleClick(c.row("dir_7"));
    QTRY_VERIFY(c.top() != root && c.folder()->rowCount() == 2);
    QCOMPARE(c.chooser()->folderCount(), 2);
    auto asked = c.harness.service().requestsTo(kDir);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(ownFields(asked.first()), (QStringList{"dirID=7", "materialType=0", "page=1", "pageSize=10"}));
    QCOMPARE(c.titleItem("folderTitle")->property("text").toString(), QStringLiteral("初一数学"));
    QCOMPARE(c.ids(), (QList<qint64>{5001, 5002}));
    QVERIFY(c.arrow("left")->property("able").toBool());
    QVERIFY(!c.arrow("right")->property("able").toBool());

    // Back shows the top level as it was, without asking again.
    c.click(c.arrow("left"));
    QTRY_COMPARE(c.top(), root);
    QCOMPARE(c.chooser()->folderCount(), 1);
    QCOMPARE(c.ids().size(), 12);
    QCOMPARE(c.harness.service().requestsTo(kDir).size(), 1);
    // Forward opens the child again.
    QTRY_VERIFY(c.arrow("right")->property("able").toBool());
    c.click(c.arrow("right"));
    QTRY_VERIFY(c.top() != root && c.folder()->rowCount() == 2);
    asked = c.harness.service().requestsTo(kDir);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(ownFields(asked.last()).first(), QStringLiteral("dirID=7"));
}

void TestMaterialList::lateReplyOfAClosedFolderIsRefused()
{
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    const QList<qint64> before = c.ids();
    StandInService::Reply late = StandInService::Reply::ok(QJsonObject{
        {"dir_id", "7"}, {"dir_type", 0}, {"dir_name", QStringLiteral("初一数学")}, {"dirs", QJsonArray()},
        {"materials", QJsonArray{QJsonObject{{"material_id", "5002"}, {"material_name", QStringLiteral("课堂练习")}}}}});
    late.delayMs = 800;
    c.harness.service().queueReply(kDir, late);
    QSignalSpy answered(c.chooser(), &TQLiveMaterialListLayout::httpDirContentsResponse_signal);

    // Into the child and straight back, before its page arrived.
    c.doubleClick(c.row("dir_7"));
    QTRY_COMPARE(c.chooser()->folderCount(), 2);
    c.click(c.arrow("left"));
    QTRY_COMPARE(c.chooser()->folderCount(), 1);
    QVERIFY(answered.wait());
    // The top level keeps its own name, rows and way back.
    QCOMPARE(c.ids(), before);
    QCOMPARE(c.titleItem("folderTitle")->property("text").toString(), QStringLiteral("资料库"));
    QCOMPARE(c.folder()->dirID(), qint64(0));
}

void TestMaterialList::typeChangeReloadsPageOne_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<qint64>>("materials"); // the page shown after
    QTest::newRow("文档") << 1 << QList<qint64>{5001, 7001, 5003, 5004, 5005, 3000000001LL, 3000000002LL, 5008, 5009, 5010};
    QTest::newRow("视频") << 3 << QList<qint64>{3000000002LL};
    QTest::newRow("图片") << 4 << QList<qint64>{5001, 7001, 5003, 5004, 5005, 3000000001LL, 3000000002LL, 5008, 5009, 5010};
}

void TestMaterialList::typeChangeReloadsPageOne()
{
    QFETCH(int, type);
    QFETCH(QList<qint64>, materials);
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    // On page 2 with a material ticked first.
    QVERIFY(c.clickRow("material_5001"));
    QVERIFY(c.clickRow("loadMoreFooter"));
    QTRY_COMPARE(c.ids().size(), 14);
    c.harness.service().clearRequests();

    c.click(visibleQuickItem(c.top(), QStringLiteral("materialType%1").arg(type)));
    QTRY_COMPARE(c.harness.service().requestsTo(kDir).size(), 1);
    QCOMPARE(ownFields(c.harness.service().requestsTo(kDir).first()),
             (QStringList{QStringLiteral("materialType=%1").arg(type), "page=1", "pageSize=10"}));
    QTRY_VERIFY(c.materialRows() > 0);
    QCOMPARE(c.ids().mid(2), materials);
    QCOMPARE(c.folder()->materialType(), type);
    QCOMPARE(c.footerText(), QStringLiteral("点击加载更多"));
    // What was ticked stays ticked, listed under this type or not, and
    // under "全部" again.
    QCOMPARE(c.finishText(), QStringLiteral("完成(1)"));
    if (materials.contains(5001))
        QVERIFY(c.row("material_5001")->property("checked").toBool());
    if (type == 3) {
        const QImage image = grabQuickView(c.view());
        QVERIFY(!saveTestPicture(image, QStringLiteral("material_list_video_tab")).isEmpty());
    }
    c.click(visibleQuickItem(c.top(), QStringLiteral("materialType0")));
    QTRY_VERIFY(c.folder()->materialType() == 0 && c.ids().contains(5001));
    QVERIFY(c.row("material_5001")->property("checked").toBool());
    QCOMPARE(c.finishText(), QStringLiteral("完成(1)"));
    QCOMPARE(c.folder()->prepareData(), (QJsonArray{QJsonObject{{"prepareID", 5001}}}));
}

void TestMaterialList::pagesUntilNothingMore()
{
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    c.harness.service().clearRequests();

    QVERIFY(c.clickRow("loadMoreFooter"));
    QTRY_COMPARE(c.ids().size(), 14);
    QCOMPARE(ownFields(c.harness.service().requestsTo(kDir).first()),
             (QStringList{"materialType=0", "page=2", "pageSize=10"}));
    // Page 2 repeats folder 7 and material 5001: each stays once.
    QCOMPARE(c.ids().mid(12), (QList<qint64>{5011, 4294967301LL}));
    QCOMPARE(c.footerText(), QStringLiteral("点击加载更多"));

    // Page 3 holds nothing: the end, the rows shown stay.
    QVERIFY(c.clickRow("loadMoreFooter"));
    QTRY_COMPARE(c.footerText(), QStringLiteral("没有更多数据了"));
    QCOMPARE(ownFields(c.harness.service().requestsTo(kDir).last()),
             (QStringList{"materialType=0", "page=3", "pageSize=10"}));
    QCOMPARE(c.ids().size(), 14);
    QVERIFY(c.row("dir_7"));
    // A click on the end asks for nothing.
    QVERIFY(c.clickRow("loadMoreFooter"));
    QVERIFY(c.row("material_5001"));
    QCOMPARE(c.harness.service().requestsTo(kDir).size(), 2);
}

void TestMaterialList::tickingCountsOnlyChangeableRows()
{
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    // The course's material starts ticked, uncounted, and stays so.
    QVERIFY(c.row("material_7001")->property("checked").toBool());
    QVERIFY(c.clickRow("material_7001"));
    QVERIFY(c.row("material_7001")->property("checked").toBool());
    QCOMPARE(c.finishText(), QStringLiteral("完成(0)"));

    const struct
    {
        const char *row;
        const char *after;
    } clicks[] = {
        {"material_5001", "完成(1)"}, {"material_5003", "完成(1)"}, {"material_5005", "完成(1)"},
        {"material_5009", "完成(2)"}, {"material_5001", "完成(1)"}, {"dir_7", "完成(1)"},
    };
    for (const auto &step : clicks) {
        QVERIFY2(c.clickRow(QLatin1String(step.row)), step.row);
        QCOMPARE(c.finishText(), QString::fromUtf8(step.after));
    }
    QVERIFY(!c.row("material_5003")->property("checked").toBool());
    QVERIFY(c.row("material_5009")->property("checked").toBool());
    QCOMPARE(c.folder()->prepareData(), (QJsonArray{QJsonObject{{"prepareID", 5009}}}));
}

void TestMaterialList::closingWithoutChoiceSendsNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("完成(0)") << "finishButton";
    QTest::newRow("取消") << "cancelButton";
    QTest::newRow("×") << "closeButton";
}

void TestMaterialList::closingWithoutChoiceSendsNothing()
{
    QFETCH(QString, control);
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    // The course's own material is ticked but is no choice.
    QVERIFY(c.row("material_7001")->property("checked").toBool());
    if (control != "finishButton")
        QVERIFY(c.clickRow("material_5001"));
    c.click(visibleQuickItem(c.top(), control));
    QTRY_VERIFY(!c.layer()->isVisible());
    QVERIFY(!c.chooser()->isChooserOpen());
    // The service hears nothing: a folder request sent after the close has
    // its answer before an add that was on its way would have had its own.
    QSignalSpy answered(c.chooser(), &TQLiveMaterialListLayout::httpDirContentsResponse_signal);
    c.chooser()->getDirContent(7, 1, 10, 0);
    QVERIFY(answered.wait());
    QVERIFY(c.harness.service().requestsTo(kPrepare).isEmpty());
}

void TestMaterialList::finishAddsTheTwoToTheClass()
{
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    QSignalSpy added(c.chooser(), &TQLiveMaterialListLayout::httpAddMaterialDetail_signal);
    QVERIFY(c.clickRow("material_5001"));
    QVERIFY(c.clickRow("material_5009"));
    QCOMPARE(c.finishText(), QStringLiteral("完成(2)"));
    c.click(c.titleItem("finishButton"));
    QTRY_VERIFY(!c.layer()->isVisible());

    QTRY_COMPARE(c.harness.service().requestsTo(kPrepare).size(), 1);
    const StandInService::Request add = c.harness.service().requestsTo(kPrepare).first();
    QCOMPARE(ownFields(add), (QStringList{"assignType=1", "courseID=3001",
                                          R"(prepareData=[{"prepareID":5001},{"prepareID":5009}])",
                                          "scheduleID=30001", "undo=0"}));
    // The reply names both: each detail is asked once. They travel on
    // connections of their own, so the service may see them in either order.
    QTRY_COMPARE(c.harness.service().requestsTo(kDetail).size(), 2);
    QList<QStringList> details;
    for (const StandInService::Request &request : c.harness.service().requestsTo(kDetail))
        details << ownFields(request);
    std::sort(details.begin(), details.end());
    QCOMPARE(details, (QList<QStringList>{{"materialID=5001", "rawMaterialID=5000"},
                                          {"materialID=5009", "rawMaterialID=5009"}}));
    QTRY_COMPARE(added.size(), 2);

    // The class has them now, the assistant's list too.
    const auto inCourse = [] {
        QList<qint64> ids;
        for (const MaterialDetailBean *m : TQDataModelBean::m_pOngoingCourse->course_materials)
            ids << m->materialId;
        return ids;
    };
    QTRY_VERIFY(inCourse().contains(5001) && inCourse().contains(5009));
    // Opened again, the chooser shows them as the course's.
    QVERIFY(c.openChooser());
    QVERIFY(c.row("material_5009")->property("inCourse").toBool());
    QCOMPARE(c.finishText(), QStringLiteral("完成(0)"));
}

void TestMaterialList::largeIdsStayWhole()
{
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    QVERIFY(c.clickRow("loadMoreFooter"));
    QTRY_COMPARE(c.ids().size(), 14);
    QVERIFY(c.clickRow("material_3000000001"));
    QVERIFY(c.clickRow("material_4294967301"));
    c.harness.service().queueReply(
        kPrepare, StandInService::Reply::ok(QJsonObject{
                      {"course_materials", QJsonArray{QJsonObject{{"material_id", "4294967301"},
                                                                  {"raw_material_id", "4294967300"}}}}}));
    c.click(c.titleItem("finishButton"));
    QTRY_COMPARE(c.harness.service().requestsTo(kPrepare).size(), 1);
    QCOMPARE(c.harness.service().requestsTo(kPrepare).first().formValue("prepareData"),
             QStringLiteral(R"([{"prepareID":3000000001},{"prepareID":4294967301}])"));
    QTRY_COMPARE(c.harness.service().requestsTo(kDetail).size(), 1);
    QCOMPARE(ownFields(c.harness.service().requestsTo(kDetail).first()),
             (QStringList{"materialID=4294967301", "rawMaterialID=4294967300"}));
    // The class takes no material id beyond its range and says so. Waited
    // for here: the toast of a reply still on its way would come in the
    // next row, among the toasts that row counts.
    QTRY_VERIFY(toastTextsOf(c.window).contains(QStringLiteral("资料“期末复习”无法添加到课堂")));
}

void TestMaterialList::failuresToast_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("step"); // what the teacher does
    QTest::newRow("folder") << kDir << "open folder 7";
    QTest::newRow("more") << kDir << "load more";
    QTest::newRow("add") << kPrepare << "finish";
    QTest::newRow("detail") << kDetail << "finish";
}

void TestMaterialList::failuresToast()
{
    QFETCH(QString, path);
    QFETCH(QString, step);
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    const QList<qint64> before = c.ids();
    c.harness.service().queueReply(path, StandInService::Reply::failure(30010, QStringLiteral("资料库暂时不可用")));
    QQuickItem *root = c.top();
    if (step == "open folder 7") {
        c.doubleClick(c.row("dir_7"));
    } else if (step == "load more") {
        QVERIFY(c.clickRow("loadMoreFooter"));
    } else {
        // The add names the chosen material, whose detail is then asked.
        if (path == kDetail)
            c.harness.service().queueReply(
                kPrepare, StandInService::Reply::ok(QJsonObject{
                              {"course_materials", QJsonArray{QJsonObject{{"material_id", "5010"},
                                                                          {"raw_material_id", "5010"}}}}}));
        QVERIFY(c.clickRow("material_5010"));
        c.click(c.titleItem("finishButton"));
    }
    QTRY_COMPARE(toastTextsOf(c.window), QStringList{QStringLiteral("资料库暂时不可用")});
    if (step == "open folder 7") {
        // The child's view is open and empty; the top level is kept below.
        QVERIFY(c.top() != root);
        QCOMPARE(c.folder()->rowCount(), 0);
    } else if (step == "load more") {
        QCOMPARE(c.ids(), before);
        QCOMPARE(c.footerText(), QStringLiteral("点击加载更多"));
        // The page failed: the next click asks for it again, not the next.
        QCOMPARE(c.folder()->page(), 1);
        c.harness.service().clearRequests();
        QVERIFY(c.clickRow("loadMoreFooter"));
        QTRY_COMPARE(c.ids().size(), 14);
        QCOMPARE(ownFields(c.harness.service().requestsTo(kDir).first()),
                 (QStringList{"materialType=0", "page=2", "pageSize=10"}));
        QCOMPARE(c.folder()->page(), 2);
    }
}

// A material whose "updated_at" no time can be is refused with a log line,
// never converted: the rest of the page stays.
void TestMaterialList::updateTimeOutOfRangeIsRefused_data()
{
    QTest::addColumn<QJsonValue>("updatedAt");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("huge number") << QJsonValue(1e300) << false << QString();
    QTest::newRow("huge negative number") << QJsonValue(-1e300) << false << QString();
    QTest::newRow("past the year 9999") << QJsonValue(3e14) << false << QString();
    QTest::newRow("digits beyond 64 bits") << QJsonValue("99999999999999999999") << true << QString();
    QTest::newRow("text") << QJsonValue("2026-12-01 09:30:00") << true << QStringLiteral("12月01日 周二 09:30 更新");
}

void TestMaterialList::updateTimeOutOfRangeIsRefused()
{
    QFETCH(QJsonValue, updatedAt);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    TQMaterialDirContentModel folder(0, QString(), {}, false);
    const QJsonObject reply{
        {"dir_id", "0"},
        {"dir_type", 1},
        {"materials", QJsonArray{QJsonObject{{"material_id", "1"}, {"material_name", "a"}, {"updated_at", updatedAt}},
                                 QJsonObject{{"material_id", "2"}, {"material_name", "b"}}}}};
    QVERIFY(folder.addDirContents(reply));
    QCOMPARE(folder.rowCount(), shown ? 2 : 1);
    if (shown)
        QCOMPARE(folder.data(folder.index(0), TQMaterialDirContentModel::UpdatedTextRole).toString(), text);
    QCOMPARE(folder.data(folder.index(folder.rowCount() - 1), TQMaterialDirContentModel::IdRole).toLongLong(), 2);
}

void TestMaterialList::addedMaterialShowsItsPages_data()
{
    QTest::addColumn<QString>("folder"); // the folder row to open first, or ""
    QTest::addColumn<qint64>("id");
    QTest::addColumn<qint64>("rawId");
    QTest::addColumn<QJsonObject>("detail"); // the service's reply; empty: its fixture
    QTest::addColumn<QString>("listed");     // the "课件" row's pages line once added
    QTest::addColumn<QString>("opened");     // the page control once the row is clicked
    QTest::addColumn<QString>("box");        // what the click tells her instead

    // The library's reply carries the pages, which the board draws.
    QTest::newRow("a material with its pages") << QString() << qint64(5010) << qint64(5010) << QJsonObject()
                                               << QStringLiteral("共2页") << QStringLiteral("1/2") << QString();
    // A reply without state or pages: processed, but nothing to count.
    QTest::newRow("a reply without state or pages")
        << QString() << qint64(5008) << qint64(5008)
        << QJsonObject{{"material_id", "5008"}, {"raw_material_id", "5008"}, {"material_name", QStringLiteral("板书照片")},
                       {"material_type", 4}}
        << QStringLiteral("暂无页面") << QStringLiteral("暂无页面") << QString();
    // Its pages still to come: the click asks again and is told so; the
    // board stays where it was.
    QTest::newRow("pages still to come")
        << QStringLiteral("dir_7") << qint64(5002) << qint64(5002)
        << QJsonObject{{"material_id", "5002"}, {"raw_material_id", "5002"}, {"material_name", QStringLiteral("课堂练习")},
                       {"material_type", 1}, {"material_file_process_state", 2}, {"file_items", QJsonArray()}}
        << QStringLiteral("转换中") << QString() << QStringLiteral("|课堂练习转换中");
}

// Added from the library with clicks, a material is listed under "课件" with
// what its reply says of its pages, and a click on it opens it on the board;
// a material without pages never reads "共0页" or "1/0".
void TestMaterialList::addedMaterialShowsItsPages()
{
    QFETCH(QString, folder);
    QFETCH(qint64, id);
    QFETCH(qint64, rawId);
    QFETCH(QJsonObject, detail);
    QFETCH(QString, listed);
    QFETCH(QString, opened);
    QFETCH(QString, box);
    OpenClass &c = *m_class;
    StandInService &service = c.harness.service();
    QVERIFY(c.openChooser());
    if (!folder.isEmpty()) {
        c.doubleClick(c.row(folder));
        QTRY_COMPARE(c.chooser()->folderCount(), 2);
        QTRY_VERIFY(c.folder()->rowCount() > 0);
    }
    // The add names what she chose, as the service does.
    service.queueReply(kPrepare, StandInService::Reply::ok(QJsonObject{
                                     {"course_materials", QJsonArray{QJsonObject{
                                                              {"material_id", QString::number(id)},
                                                              {"raw_material_id", QString::number(rawId)}}}}}));
    if (!detail.isEmpty()) {
        // Once for the add, once for the click.
        service.queueReply(kDetail, StandInService::Reply::ok(detail));
        service.queueReply(kDetail, StandInService::Reply::ok(detail));
    }
    QVERIFY(c.clickRow(QStringLiteral("material_%1").arg(id)));
    c.click(c.titleItem("finishButton"));
    QTRY_VERIFY(!c.layer()->isVisible());

    QQuickItem *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = c.courseRow(id)) != nullptr, 10000);
    QTRY_COMPARE(visibleQuickItem(row, QStringLiteral("materialPages"))->property("text").toString(), listed);

    const QString before = c.pageControlText();
    c.click(row);
    if (!box.isEmpty()) {
        QTRY_VERIFY(ClassHarness::openNotices().contains(box));
        QCOMPARE(c.pageControlText(), before);
        QCOMPARE(service.requestsTo(kDetail).size(), 2);
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<CMessageBox *>(widget))
                notice->close();
        return;
    }
    QTRY_COMPARE(c.pageControlText(), opened);
    QVERIFY(ClassHarness::openNotices().isEmpty());
    if (opened == QStringLiteral("1/2")) {
        QCOMPARE(visibleQuickItem(row, QStringLiteral("materialPages"))->property("text").toString(),
                 QStringLiteral("讲到1页，共2页"));
        // The board shows its first page: the blue triangle of the page image.
        const QImage page(StandInService::defaultFixtureRoot() + QStringLiteral("/files/pages/page2.png"));
        QVERIFY(!page.isNull());
        const QColor blue = page.pixelColor(480, 330);
        QQuickItem *board = c.page()->findChild<QQuickItem *>(QStringLiteral("drawLayout"));
        QImage shown;
        const auto drawn = [&] {
            shown = grabQuickView(c.view());
            const qreal ratio = shown.width() / qreal(c.view()->width());
            const QRect at = QRectF(board->mapRectToScene(QRectF(0, 0, board->width(), board->height())).topLeft()
                                        * ratio,
                                    QSizeF(board->width(), board->height()) * ratio)
                                 .toRect();
            int near = 0;
            for (int y = at.top(); y <= at.bottom(); y += 2)
                for (int x = at.left(); x <= at.right(); x += 2) {
                    const QColor p = shown.pixelColor(x, y);
                    near += qAbs(p.red() - blue.red()) < 12 && qAbs(p.green() - blue.green()) < 12
                            && qAbs(p.blue() - blue.blue()) < 12;
                }
            // A tenth of the board, sampled every other pixel each way.
            return near * 4 > at.width() * at.height() / 10;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), 10000);
        QVERIFY(!saveTestPicture(shown, QStringLiteral("library_material_page")).isEmpty());
    }
}

// "实验视频" of the library has an id the class cannot work with: added with
// clicks, the teacher is told it could not be added, and "课件" does not list
// it.
void TestMaterialList::materialTheClassCannotTakeIsNotListed()
{
    constexpr qint64 kVideo = 3000000002LL;
    OpenClass &c = *m_class;
    StandInService &service = c.harness.service();
    service.clearRequests();
    QVERIFY(c.openChooser());
    service.queueReply(kPrepare, StandInService::Reply::ok(QJsonObject{
                                     {"course_materials", QJsonArray{QJsonObject{
                                                              {"material_id", QString::number(kVideo)},
                                                              {"raw_material_id", QString::number(kVideo)}}}}}));
    QVERIFY(c.clickRow(QStringLiteral("material_%1").arg(kVideo)));
    c.click(c.titleItem("finishButton"));
    QTRY_VERIFY(!c.layer()->isVisible());
    QTRY_VERIFY(toastTextsOf(c.window).contains(QStringLiteral("资料“实验视频”无法添加到课堂")));
    QCOMPARE(service.requestsTo(kDetail).size(), 1);
    QVERIFY(!c.courseRow(kVideo));
    for (const MaterialDetailBean *material : TQDataModelBean::m_pOngoingCourse->course_materials)
        QVERIFY(material->materialId != kVideo);
}

void TestMaterialList::picture()
{
    OpenClass &c = *m_class;
    QVERIFY(c.openChooser());
    QVERIFY(c.clickRow("material_5009"));
    QVERIFY(c.row("dir_7"));
    const QImage image = grabQuickView(c.view());
    QVERIFY(!image.isNull());
    QVERIFY(!saveTestPicture(image, QStringLiteral("material_list")).isEmpty());
    // The card is white where it stands, the page dimmed around it.
    QQuickItem *card = c.layer()->findChild<QQuickItem *>(QStringLiteral("materialCard"));
    const QRectF at = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    const qreal ratio = image.width() / qreal(c.view()->width());
    QCOMPARE(image.pixelColor(QPointF(at.right() - 4, at.top() + 4).toPoint() * ratio), QColor(Qt::white));
}

QTEST_MAIN(TestMaterialList)
#include "tst_materiallist.moc"
