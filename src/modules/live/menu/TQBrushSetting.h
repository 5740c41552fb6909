#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include "modules/live/draws/TQBrushStyle.h"

class TQDrawManager;

// The pen menu of the class page ("brushSettingLayout"): pen styles, the
// colours and thicknesses that suit each, written straight into the board's
// current brush. No parent; the window deletes it. GUI thread only.
class TQBrushSetting : public QObject
{
    Q_OBJECT

public:
    TQBrushSetting();

    // The brush type of a pen menu index: 0, 2-7, 100 and 101 stand for
    // themselves, every other index is the hard pen (1).
    static int toPenType(int index);
    // Colour codes 0-16 stand for themselves, anything else is black (0).
    static int toColorCode(int index);
    // Width codes 41, 82, 123, 130 and 260 stand for themselves, anything
    // else (the hard pens' thin 1) is 3.
    static int toSizeCode(int index);
    // The calligraphy pens' width variant: 1 stays, anything else is 0.
    static int toExtraFlag(int index);

    // The board's controller, once the board exists.
    void setDrawManager(TQDrawManager *drawManager);
    TQDrawManager *drawManager() const;

    // The style last chosen in the menu (8, the highlighter, draws as 1).
    int menuPen() const { return m_iMenuPen; }
    const QJsonObject &menuJson() const { return m_jsonMenu; }

    // Rebuilds the menu from the brush and says it to the view.
    void showBrushSetting();
    void initData();

    Q_INVOKABLE void penIconClicked(int iPen);
    Q_INVOKABLE void colorIconClicked(int iColor);
    Q_INVOKABLE void sizeIconClicked(int iSize);

signals:
    void showBrushSetting_signal(const QJsonObject &jsonMenu);

private:
    // Writes the brush; under the highlighter also remembers what it set.
    void writeBrush(TQDrawManager *manager, const TQBrushStyle &brush);

    // The menu pen: the highlighter is remembered only here, and holds only
    // while the board's brush still is the one it set (a pen of the tool bar
    // replaces it).
    int m_iMenuPen = 1;
    TQBrushStyle m_highlighterBrush;
    QJsonObject m_jsonMenu;
    // The draw layout owns the draw manager and may be torn down first.
    QPointer<QObject> m_pDrawManager;
};
