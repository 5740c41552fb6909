#pragma once

#include "utils/screenShot/CScreenDrawTool.h"

class CClickLabel;
class CScreenRecordToolCallback;
class QLabel;

// The row of image buttons in the share frame's title bar: drawing on and
// off, the red and the blue pen, the eraser, and the requests for a
// single-choice question, a multiple-choice question, a count-down and full
// screen. The row only marks its own buttons; every click then goes to the
// callback. As the frame canvas's tool it ignores undo and text news.
class CScreenRecordTool : public CScreenDrawTool
{
    Q_OBJECT

public:
    // The callback is not owned and must outlive the row.
    CScreenRecordTool(CScreenRecordToolCallback *callback, QWidget *parent);
    ~CScreenRecordTool() override;

    // "开始涂鸦" and the divider after it, hidden until a share starts.
    void hideStartDraw();
    void showStartDraw();

    CClickLabel *closeDrawItem() const { return m_pCloseDrawItem; }
    CClickLabel *penRedItem() const { return m_pPenRedItem; }
    CClickLabel *penBlueItem() const { return m_pPenBlueItem; }
    CClickLabel *rubberItem() const { return m_pRubberItem; }
    CClickLabel *startDrawItem() const { return m_pStartDrawItem; }
    CClickLabel *singleChoiceItem() const { return m_pSingleChoiceItem; }
    CClickLabel *multiChoiceItem() const { return m_pMultiChoiceItem; }
    CClickLabel *countDownItem() const { return m_pCountDownItem; }
    CClickLabel *fullscreenItem() const { return m_pFullscreenItem; }
    QLabel *firstSeparator() const { return m_pFirstSeparator; }

public slots:
    void itemCloseDrawClicked_slot();
    void itemPenClicked_slot();
    void itemPenRedClicked_slot();
    void itemRubberClicked_slot();
    void itemOpenDrawClicked_slot();
    void itemSingleChoiceClicked_slot();
    void itemMutileChoiceClicked_slot();
    void itemCountDownClicked_slot();
    void itemFullscreenClicked_slot();

private:
    void initUi();
    // An image button two units square whose clicks run `slot`; the
    // pictures are ":/res/screen_share_menu/<name>_n.png" and "_s.png".
    CClickLabel *addItem(const QString &toolTip, const QString &name, void (CScreenRecordTool::*slot)());
    QLabel *addSeparator();
    // Shows the drawing tools (close, pens, eraser) or hides them, with the
    // start item the other way round, and sizes the row to fit.
    void showDrawTools(bool shown);

    CClickLabel *m_pCloseDrawItem = nullptr;
    CClickLabel *m_pPenRedItem = nullptr;
    CClickLabel *m_pPenBlueItem = nullptr;
    CClickLabel *m_pRubberItem = nullptr;
    CClickLabel *m_pStartDrawItem = nullptr;
    CClickLabel *m_pSingleChoiceItem = nullptr;
    CClickLabel *m_pMultiChoiceItem = nullptr;
    CClickLabel *m_pCountDownItem = nullptr;
    CClickLabel *m_pFullscreenItem = nullptr;
    CScreenRecordToolCallback *m_pCallback;
    QLabel *m_pFirstSeparator = nullptr;
};
