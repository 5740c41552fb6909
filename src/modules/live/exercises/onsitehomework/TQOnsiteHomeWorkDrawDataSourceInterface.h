#pragma once

#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"

class TQOnsiteHomeworkLayout;
class TQSingleOnsiteData;

// The data source of the homework review board: every call looks up the
// student shown at that moment, so it keeps no page state of its own. The
// board has one page: the shown student's picture as background and marks
// as paths. Nothing drawn here reaches the class: the actions handed in are
// counted and freed.
class TQOnsiteHomeWorkDrawDataSourceInterface : public TQDrawDataSourceInterface, public TQLiveClassAccess
{
public:
    TQOnsiteHomeWorkDrawDataSourceInterface(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);

    int getDrawingActionCount() override;
    bool downloadBinaryFile(QString url) override;
    // Counts the action for the shown student and frees it.
    void sendDrawingAction(TQDrawingAction *action) override;
    int getPageCount() override;
    void changeOngoingPage(int index) override;
    bool changeOngoingMaterial(int materialId) override;
    int getPageTopOffset() override;
    void setPageTopOffset(int topOffset) override;
    void setPageCanvasSize(int width, int height) override;
    QSize getPageCanvasSize() override;
    QList<TQPath *> *getPagePaths() override;
    void addPagePath(TQPath *path) override;
    void clearPagePaths() override;
    void setPagePaths(QList<TQPath *> paths) override;
    QList<TQDrawingElement *> *reservoirBackgroundElements() override;
    void setBackgroundElements(QList<TQDrawingElement *> elements) override;
    QList<TQDrawingElement *> *reservoirForegroundElements() override;
    void setForegroundElements(QList<TQDrawingElement *> elements) override;
    FileBean::PageState *getPageExtraState() override;
    // A stroke or erase on the shown picture takes its paste mark away.
    void onBoardTouched() override;
    QImage getImage(int a, int b, int c, int d) override;
    void enableBackForwardButton(bool canUndo, bool canRedo) override;
    void setDrawingEnabled(bool enabled, std::string hint) override;
    bool suspendStudentWriting(int reason) override;
    void restoreStudentWriting() override;
    void showToast(QString text, int type, int ms) override;
    void notifyPageTurnState(bool turning) override;
    void updateTakePictureImage(QString url, QString name) override;
    // The review board turns at once: nobody else writes on it.
    void prepareTurnPage(bool begin) override;

private:
    TQOnsiteHomeworkLayout *layout() const;
    // The shown student's record; null when nobody is shown or no homework runs.
    TQSingleOnsiteData *shown() const;

    // What the board shows with no homework running at all.
    QList<TQPath *> mNoPaths;
    QList<TQDrawingElement *> mNoElements;
};
