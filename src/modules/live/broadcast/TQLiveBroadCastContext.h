#pragma once

#include "modules/live/draws/TQBroadCastDrawDataSourceInterface.h"

#include <QPointer>

class TQBinaryDownloadManager;
class TQBinaryTransporterManager;
class TQBroadCastBinaryTransporterInterface;
class TQBroadCastPopoverInterface;
class TQBroadcastViewModel;
class TQCameraPlayer;
class TQChoiceQuestionDialog;
class TQChoiceQuestionInterface;
class TQClassroomDialog;
class TQCompetitiveAnswerDialog;
class TQContestPresses;
class TQCountDownLayout;
class TQCountDownSettingDialog;
class TQLiveAudioPlayerLayout;
class TQLivePopoverManager;
class TQMultiChoiceQuestionDialog;
class TQMultiChoiceQuestionLayout;
class TQOnsiteHomeworkInterface;
class TQOnsiteHomeworkLayout;
class TQDrawDataSourceInterface;
class TQRandomSelectInterface;
class TQRandomSelectLayout;
class TQRealTimeManager;
class TQSignInCreateDialog;
class TQSignInRunningDialog;
class TQStudentWritingManager;
class TQTakePictureInterface;
class TQTakePictureLayout;
class TQTeachingAssistant;
class TQUserListManager;

// What one class shares between the window and its adapters: the managers
// of the class (owned here), the interactions that run right now, and the
// class's ids and connection flags. The window owns the context from
// createLiveObjects until quit; adapters keep a plain pointer and never own
// it. GUI thread only.
class TQLiveBroadCastContext
{
public:
    // Creates the managers and registers the transporter's adapter.
    TQLiveBroadCastContext();
    // Deletes the managers; the real-time manager goes later, from the event
    // loop, after its delegate was cleared, because its own callbacks may be
    // on the stack.
    ~TQLiveBroadCastContext();
    TQLiveBroadCastContext(const TQLiveBroadCastContext &) = delete;
    TQLiveBroadCastContext &operator=(const TQLiveBroadCastContext &) = delete;

    // Deletes the open classroom dialogs (count-down, sign-in, the choice
    // settings, the running question, the competitive answer and the random
    // pick), which reach the class
    // through this context: the window calls it first when the class ends.
    void deleteClassroomDialogs();

    // The managers as the board's data source reaches them.
    TQBroadCastDrawDataSourceInterface::Context *drawSourceContext() { return &mDrawSourceContext; }

    TQBinaryDownloadManager *m_pDownloadManager = nullptr;            // owned
    TQRealTimeManager *m_pRealTimeManager = nullptr;                  // owned
    TQStudentWritingManager *m_pStudentWritingManager = nullptr;      // owned
    TQLivePopoverManager *m_pPopoverManager = nullptr;                // owned
    TQBinaryTransporterManager *m_pBinaryTransporter = nullptr;       // owned
    TQBroadCastBinaryTransporterInterface *m_pTransporterInterface = nullptr; // owned
    // Which students' touches (presses, answers, sign-ins) count: the
    // class's interactions that take them tell their starts and ends here.
    TQContestPresses *m_pContestPresses = nullptr;                    // owned
    // The interaction that stopped taking touches last, while its window
    // lives (a question's or a sign-in's closes with its end): a touch that
    // came before the end and is read after goes to it. Not owned.
    QPointer<TQClassroomDialog> m_pEndedInteraction;

    TQOnsiteHomeworkLayout *m_pRunningOnsiteHomework = nullptr;       // not owned
    // The class's homework review with its callbacks and board source, idle
    // or running; the window's, set when it creates them. Not owned.
    TQOnsiteHomeworkLayout *m_pOnsiteHomeworkLayout = nullptr;
    TQOnsiteHomeworkInterface *m_pOnsiteHomeworkCallbacks = nullptr;
    TQDrawDataSourceInterface *m_pOnsiteHomeworkBoardSource = nullptr;
    // The class's photo answer and its callbacks, the same way.
    TQTakePictureLayout *m_pTakePictureLayout = nullptr;
    TQTakePictureInterface *m_pTakePictureCallbacks = nullptr;
    TQTakePictureLayout *m_pRunningTakePicture = nullptr;             // not owned
    TQCameraPlayer *m_pCameraPlayer = nullptr;                        // owned
    TQMultiChoiceQuestionLayout *m_pRunningMultiChoice = nullptr;     // not owned: the question's results
    TQRandomSelectLayout *m_pRunningRandomSelect = nullptr;           // not owned

    int courseScheduleID = 0;
    int courseID = 0;

    bool mediaConnected = false;
    bool dataConnected = false;

    TQBroadcastViewModel *m_pViewModel = nullptr;                     // not owned

    bool teachingStarted = false;
    bool participantsChanged = true;

    TQLiveAudioPlayerLayout *m_pLiveAudioPlayer = nullptr;            // not owned

    // The window's objects the classroom controls work with; not owned.
    TQUserListManager *m_pUserListManager = nullptr;
    TQTeachingAssistant *m_pTeachingAssistant = nullptr;
    TQBroadCastPopoverInterface *m_pPopoverInterface = nullptr;
    // Handed to every choice question's result window.
    TQChoiceQuestionInterface *m_pChoiceQuestionInterface = nullptr;
    // Handed to every random pick.
    TQRandomSelectInterface *m_pRandomSelectInterface = nullptr;

    // The classroom dialogs open right now, one of each kind at most; each
    // dialog clears its entry when it is deleted. Not owned.
    TQChoiceQuestionDialog *m_pChoiceQuestionDialog = nullptr;            // single-choice setting
    TQMultiChoiceQuestionDialog *m_pMultiChoiceQuestionDialog = nullptr;  // multiple-choice setting
    TQCountDownLayout *m_pCountDownLayout = nullptr;                      // a running count-down
    TQCountDownSettingDialog *m_pCountDownSettingDialog = nullptr;
    TQSignInCreateDialog *m_pSignInCreateDialog = nullptr;
    TQSignInRunningDialog *m_pRunningSignIn = nullptr;
    TQCompetitiveAnswerDialog *m_pCompetitiveAnswerDialog = nullptr;

private:
    TQBroadCastDrawDataSourceInterface::Context mDrawSourceContext;
};
