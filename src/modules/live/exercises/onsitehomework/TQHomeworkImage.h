#pragma once

#include <QSize>

#include <string>

// One picture handed between the homework review, the photo answer, the
// writing tools and the board. Whoever receives one from a factory or a
// record owns it and deletes it.
class TQHomeworkImage
{
public:
    TQHomeworkImage(std::string url, std::string localFile, QSize size, int angle, int homeworkId, int userId,
                    std::string userName, std::string label);
    TQHomeworkImage(const TQHomeworkImage &other) = default;
    TQHomeworkImage &operator=(const TQHomeworkImage &other) = default;

    // A picture of the current handout page for the writing tools: a fresh
    // id, the signed-in teacher as its author and the label "本页讲义复制".
    static TQHomeworkImage *createPageCopy(std::string url, int width, int height);

    std::string url;
    std::string localFile;
    QSize size;
    // Degrees: 0, 90, 180 or 270 (0 in every copy handed out).
    int angle = 0;
    int homeworkId = 0;
    int userId = 0;
    std::string userName;
    // Travels with the picture to the board; empty except for page copies.
    std::string label;
};
