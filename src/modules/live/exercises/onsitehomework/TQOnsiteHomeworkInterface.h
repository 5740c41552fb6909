#pragma once

#include <QVector>

#include <string>

class TQHomeworkImage;

// What the onsite-homework review asks of the class around it. Every call
// has a harmless default. The pictures in the lists stay the caller's.
class TQOnsiteHomeworkInterface
{
public:
    virtual ~TQOnsiteHomeworkInterface() = default;

    virtual void reservedHook() {}
    // Asks the teacher whether to end; ending runs the layout's completion.
    virtual void confirmCompleteHomework(QVector<TQHomeworkImage *> &selected) { (void)selected; }
    // Pastes the selected pictures and ends the homework for the class.
    virtual void completeOnSiteHomework(QVector<TQHomeworkImage *> &selected) { (void)selected; }
    virtual void uploadHomeworkImage(std::string localFile, long userId, int kind, long homeworkId, bool silent)
    {
        (void)localFile, (void)userId, (void)kind, (void)homeworkId, (void)silent;
    }
    virtual bool fileDownloaded(std::string url)
    {
        (void)url;
        return false;
    }
    // Hands the cached file of `url` to the students ahead of a paste.
    virtual void sendHomeworkImageToStudents(std::string url, int n) { (void)url, (void)n; }
    virtual void showHomeworkMessage(std::string text, int type, int ms) { (void)text, (void)type, (void)ms; }
    virtual void notifyHomeworkNotSubmitted(std::string name) { (void)name; }
    virtual void notifyStudentNotOnline(std::string name) { (void)name; }
    // Asks before a turn drops the marks; consent turns the picture.
    virtual void confirmRotateCritiqued(std::string name) { (void)name; }
    virtual void refreshStudentVideoList() {}
};
