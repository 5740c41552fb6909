#pragma once

#include "utils/screenShot/CScreenDrawTool.h"

class CClickLabel;

// The screenshot's tool bar: a white row of image buttons under the
// selection (six drawing tools, undo, cancel and the two pastes). It marks
// the chosen tool and says every click as a signal; the screenshot does the
// work. As the canvas's tool it shows whether undo can remove anything and
// takes the pen after every committed text.
class CScreenShotTool : public CScreenDrawTool
{
    Q_OBJECT

public:
    explicit CScreenShotTool(QWidget *parent = nullptr);
    ~CScreenShotTool() override;

    void setUndoEnabled(bool enabled) override;
    void onTextCommitted() override;

signals:
    // True pastes onto the small blackboard, false onto the drawing area.
    void screenShotComplete_signal(bool pasteInBlackBoard);
    void screenShotClose_signal();
    void screenShotMoveBack_signal();
    void screenShotDrawRectangle_signal();
    void screenShotDrawEllipse_signal();
    void screenShotDrawLine_signal();
    void screenShotDrawEraser_signal();
    void screenShotDrawArrow_signal();
    void screenShotDrawText_signal();

public slots:
    void imageRectClicked_slot();
    void imageEllipseClicked_slot();
    void imageArrowClicked_slot();
    void imagePenClicked_slot();
    void imageEraserClicked_slot();
    void imageTextClicked_slot();
    void imageBackClicked_slot();
    void imageCloseClicked_slot();
    void imageCompleteForBlackBoardClicked_slot();
    void imageCompleteForDrawAreaClicked_slot();

private:
    void initUi();
    // An item of the row, widthFactor units of two wide and two units high,
    // whose clicks run slot.
    CClickLabel *addItem(const ItemLook &look, int widthFactor, void (CScreenShotTool::*slot)());

    CClickLabel *m_pRectangleItem = nullptr;
    CClickLabel *m_pEllipseItem = nullptr;
    CClickLabel *m_pArrowItem = nullptr;
    CClickLabel *m_pPenItem = nullptr;
    CClickLabel *m_pEraserItem = nullptr;
    CClickLabel *m_pTextItem = nullptr;
    CClickLabel *m_pBackItem = nullptr;
    CClickLabel *m_pCloseItem = nullptr;
    CClickLabel *m_pBlackBoardItem = nullptr;
    CClickLabel *m_pDrawAreaItem = nullptr;
};
