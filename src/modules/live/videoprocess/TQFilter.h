#pragma once

#include <QMap>
#include <QString>

class TQVideoFrame;

// A filter that rewrites a camera frame's RGB picture in place. Its
// parameters are named numbers; only the names a filter declares are taken.
class TQFilter
{
public:
    TQFilter() = default;
    virtual ~TQFilter() = default;
    TQFilter(const TQFilter &) = delete;
    TQFilter &operator=(const TQFilter &) = delete;

    virtual bool apply(TQVideoFrame *frame) = 0;
    // Refuses a name the filter does not declare, with a line on the
    // standard output; otherwise stores the value.
    virtual bool setParam(const QString &name, double value);
    double param(const QString &name) const { return params.value(name); }

protected:
    QMap<QString, double> params;
};
