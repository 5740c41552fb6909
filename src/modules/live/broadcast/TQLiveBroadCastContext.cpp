/*
 * Builds and tears down the objects one class shares. The constructor creates the managers in
 * dependency order and copies three of the pointers into the draw-source context, which owns
 * nothing. The destructor deletes users before what they use and leaves the real-time manager to
 * the event loop. It does not touch the classroom dialogs, so deleteClassroomDialogs has to run
 * while the context and its managers are still alive.
 */
#include "modules/live/broadcast/TQLiveBroadCastContext.h"

#include "modules/live/communications/TQRealTimeEngineFactory.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/communications/binary/TQBroadCastBinaryTransporterInterface.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"
#include "modules/live/exercises/countdown/TQCountDownLayout.h"
#include "modules/live/exercises/countdown/TQCountDownSettingDialog.h"
#include "modules/live/exercises/choicequestion/TQChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/randomselect/TQRandomSelectLayout.h"
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"

TQLiveBroadCastContext::TQLiveBroadCastContext()
{
    m_pDownloadManager = new TQBinaryDownloadManager(nullptr);
    m_pRealTimeManager = new TQRealTimeManager();
    m_pStudentWritingManager = new TQStudentWritingManager();
    m_pPopoverManager = new TQLivePopoverManager();
    m_pBinaryTransporter = new TQBinaryTransporterManager();
    // The adapter takes the real-time manager in its constructor, so that manager has to exist by
    // now.
    m_pTransporterInterface = new TQBroadCastBinaryTransporterInterface(m_pRealTimeManager);
    m_pBinaryTransporter->setTransporterInterface(m_pTransporterInterface);
    m_pContestPresses = new TQContestPresses();

    // Plain copies of the pointers: they are set after the managers are created and hold only as
    // long as this context does.
    mDrawSourceContext.downloadManager = m_pDownloadManager;
    mDrawSourceContext.realTimeManager = m_pRealTimeManager;
    mDrawSourceContext.transporter = m_pBinaryTransporter;
}

TQLiveBroadCastContext::~TQLiveBroadCastContext()
{
    delete m_pDownloadManager;
    delete m_pStudentWritingManager;
    delete m_pPopoverManager;
    // The camera player sends through the transporter; the transporter
    // still points at its adapter.
    delete m_pCameraPlayer;
    delete m_pBinaryTransporter;
    delete m_pTransporterInterface;
    delete m_pContestPresses;
    // This comes last, so the real-time manager is still there for whatever the destructors above
    // do with it.
    if (m_pRealTimeManager) {
        m_pRealTimeManager->clearDelegate();
        m_pRealTimeManager->deleteLater();
    }
}

// Deleting null does nothing, so kinds that are not open need no check, and a second call finds
// the entries cleared.
void TQLiveBroadCastContext::deleteClassroomDialogs()
{
    // Each destructor clears its own entry (and a running sign-in tells the
    // students it is over).
    delete m_pCountDownSettingDialog;
    delete m_pCountDownLayout;
    delete m_pSignInCreateDialog;
    delete m_pRunningSignIn;
    delete m_pChoiceQuestionDialog;
    delete m_pMultiChoiceQuestionDialog;
    delete m_pRunningMultiChoice;
    delete m_pCompetitiveAnswerDialog;
    // The pick's window does not know the context: its entry is cleared here.
    delete m_pRunningRandomSelect;
    m_pRunningRandomSelect = nullptr;
}
