// Materials from the teaching assistant: "添加资料" in its "课件" tab opens the
// material chooser over the library of the stand-in service; the teacher
// ticks a material, finishes, and the class gains it with its pages (the
// assistant's list shows it; a click opens its first page on the board).
// Then the "教案" tab of the handout: a range lists every note, a click on a
// note opens the notes window beside the board, below the tool bar, whose
// right arrow finds no further note and whose "×" closes it. Each state is
// pictured as the teacher sees it.
#include "ClassWalk.h"

#include "ScreensWalk.h"
#include "VisibleQuickItem.h"

#include "modules/live/TeachingAssistant/TQMaterialComments.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/material/TQLiveMaterialListLayout.h"
#include "modules/live/material/TQMaterialDirContentModel.h"
#include "utils/widgets/CClickLabel.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace ScreensWalk;

namespace {

bool courseHas(qint64 materialId)
{
    if (const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        for (const MaterialDetailBean *material : course->course_materials)
            if (material->materialId == materialId)
                return true;
    return false;
}

QQuickItem *openAssistantTab(ClassWalk &walk, int tab)
{
    QQuickItem *assistant = walk.item(QStringLiteral("teachingAssistant"));
    if (assistant && assistant->width() < 1) {
        // The teaching assistant was pinned away: opened by its nail.
        walk.click(QStringLiteral("nailButton"));
        waitFor([&] { return assistant->width() > 0; }, "the teaching assistant");
        QTest::qWait(500);
    }
    clickIn(walk.view(), find(assistant, QStringLiteral("tab_%1").arg(tab)));
    walk.settle();
    return assistant;
}

void walkMaterialList(ClassWalk &walk)
{
    auto *chooser = qobject_cast<TQLiveMaterialListLayout *>(
        walk.view()->rootContext()->contextProperty(QStringLiteral("materialListLayout")).value<QObject *>());
    QQuickItem *layer = walk.item(QStringLiteral("materialListLayout"));
    if (!chooser || !layer) {
        fail(QStringLiteral("no material chooser on the class page"));
        return;
    }
    openAssistantTab(walk, 3);
    walk.click(QStringLiteral("addMaterialButton"));
    if (!waitFor([&] { return layer->isVisible() && chooser->topFolder() && chooser->topFolder()->rowCount() > 0; },
                 "the library's top level"))
        return;
    QTest::qWait(500); // the previews come from the service
    walk.settle();
    walk.savePage(QStringLiteral("class_material_list"));

    QQuickItem *row = visibleQuickItem(layer, QStringLiteral("material_5001"));
    if (!clickIn(walk.view(), row))
        return;
    walk.settle();
    walk.savePage(QStringLiteral("class_material_list_ticked"));
    clickIn(walk.view(), visibleQuickItem(layer, QStringLiteral("finishButton")));
    if (!waitFor([&] { return !layer->isVisible() && courseHas(5001); }, "the chosen material in the class"))
        return;
    QTest::qWait(500);
    walk.savePage(QStringLiteral("class_material_added"));

    // Its first page on the board, then back to the handout.
    QQuickItem *added = walk.item(QStringLiteral("materialRow5001"));
    QQuickItem *pageText = walk.item(QStringLiteral("pageText"));
    if (!clickIn(walk.view(), added) || !pageText
        || !waitFor([&] { return pageText->property("text").toString() == QStringLiteral("1/2"); },
                    "the added material's first page"))
        return;
    QTest::qWait(1000); // the page's picture comes from the service
    walk.settle();
    walk.savePage(QStringLiteral("class_material_added_page"));
    clickIn(walk.view(), walk.item(QStringLiteral("materialRow7001")));
    waitFor([&] { return pageText->property("text").toString().endsWith(QStringLiteral("/3")); }, "the handout again");
}

void walkNotes(ClassWalk &walk)
{
    TQMaterialComments *notes = walk.live->getMaterialComments();
    QQuickItem *assistant = openAssistantTab(walk, 4);
    QQuickItem *comments = find(assistant, QStringLiteral("commentsView"));
    // The first range lists every note of its pages.
    clickIn(walk.view(), find(find(comments, QStringLiteral("noteRanges")), QStringLiteral("range_0")));
    QQuickItem *note = nullptr;
    if (!waitFor([&] { return (note = visibleQuickItem(comments, QStringLiteral("noteImage"))) != nullptr; },
                 "a note in the 教案 tab"))
        return;
    walk.settle();
    walk.savePage(QStringLiteral("class_notes_tab"));
    clickIn(walk.view(), note);
    if (!notes || !waitFor([&] { return notes->isVisible() && notes->picture(); }, "the notes window with its note"))
        return;
    QTest::qWait(500);
    // Beside the board: the tool bar above stays in sight.
    QQuickItem *bar = walk.item(QStringLiteral("topMenuItem"));
    const int barBottom =
        bar ? walk.view()->mapToGlobal(bar->mapToScene(QPointF(0, bar->height())).toPoint()).y() : 0;
    if (notes->frameGeometry().top() < barBottom)
        fail(QStringLiteral("the notes window covers the tool bar (%1 < %2)")
                 .arg(notes->frameGeometry().top())
                 .arg(barBottom));
    walk.saveScreen(QStringLiteral("class_notes_window"));
    // Its only note: the right arrow finds nothing more and says so.
    QTest::mouseClick(notes->rightArrow(), Qt::LeftButton);
    QTest::qWait(300);
    walk.saveScreen(QStringLiteral("class_notes_window_no_more"));
    QTest::mouseClick(notes->closeButton(), Qt::LeftButton);
    waitFor([&] { return !notes->isVisible(); }, "the notes window to close");
    openAssistantTab(walk, 3);
}

} // namespace

void walkMaterials(ClassWalk &walk)
{
    walkMaterialList(walk);
    walkNotes(walk);
}
