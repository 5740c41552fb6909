#pragma once

#include <QString>

class QQuickItem;
class QQuickView;
class SimStudent;
class TQLiveBroadCastActivity;
class TQTakePictureLayout;

// Steps of a class in which students send photos, shared by the tests that
// run the photo answer and the homework review.

// The student's notice of his photo (a picture action naming `url`), as his
// client sends it.
void sendPhotoNotice(SimStudent &student, qint64 uid, const QString &url);
// The student's video tile once the list shows it; null when none came.
QQuickItem *studentTile(QQuickView *view, int userId, int timeoutMs = 10000);
// Clicks the student's video tile once the list shows it; false when none came.
bool clickStudentTile(QQuickView *view, int userId, int timeoutMs = 10000);
// Clicks the page's item of that name once it is shown; false when it never is.
bool clickShown(QQuickView *view, const QString &name, int timeoutMs = 10000);
// "学生拍照" on the student's card, opened from his tile: the class's running
// photo once its panel shows and the card has closed, or null when a step
// found nothing.
TQTakePictureLayout *askForPhoto(TQLiveBroadCastActivity *window, int userId, int timeoutMs = 10000);
