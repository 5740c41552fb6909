#pragma once

#include <QList>
#include <QWidget>

class CClickLabel;
class QHBoxLayout;

// Base of the tool bars that go with an annotation canvas (the screenshot's
// and the share frame's). The canvas tells its tool bar when undo becomes
// possible or impossible and when a text was committed; the base ignores
// both.
//
// The base also builds what both bars are made of: a row of image buttons
// sized in multiples of the screen tools' unit.
class CScreenDrawTool : public QWidget
{
    Q_OBJECT

public:
    explicit CScreenDrawTool(QWidget *parent = nullptr);
    ~CScreenDrawTool() override;

    virtual void setUndoEnabled(bool enabled);
    virtual void onTextCommitted();

    // The pictures and the tool tip of one image button; an empty path has
    // no picture.
    struct ItemLook
    {
        QString toolTip;
        QString normal;
        QString hover;
        QString disabled;
    };

    // The row's image buttons in the order they were added.
    const QList<CClickLabel *> &items() const { return m_items; }
    // The unit the row is sized in.
    int unit() const { return m_unit; }

protected:
    // The unit: a side of one CJK character at 9 points in the default font
    // (the width or the height, as the bar's design says); 10 when it cannot
    // be measured.
    void measureUnit(Qt::Orientation side);
    // The horizontal row with no margins; made on first use.
    QHBoxLayout *rowLayout();
    // An image button of the given size with its look, added to the row
    // vertically centred and to the item list.
    CClickLabel *addItem(const ItemLook &look, const QSize &size);
    // Marks the given item as chosen and every other item as not.
    void selectItem(CClickLabel *item);

private:
    QHBoxLayout *m_pLayout = nullptr;
    QList<CClickLabel *> m_items;
    int m_unit = 10;
};
