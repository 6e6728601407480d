#pragma once
// A progress bar for the long commands, drawn on the terminal only: when
// standard output is not a terminal (a pipe, a file, a test) it stays quiet,
// so scripts see exactly the command's own output. The bar is drawn on
// standard error and wiped before the command prints anything of its own.

#include <QString>

#include <cstdio>

namespace sldtool {

class TProgress {
public:
    // total steps; label names the work ("checking"). Draws nothing unless
    // standard output and standard error are both terminals.
    TProgress(QString label, int total);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // Marks the step done and redraws.
    void Step(const QString& what = {});
    // Clears the bar's line so that ordinary output can follow; the next
    // Step draws it again.
    void Clear();

private:
    void Draw();

    QString m_label;
    QString m_what;
    int m_total;
    int m_done = 0;
    std::FILE* m_stream;  // null: quiet
    bool m_drawn = false;
};

} // namespace sldtool
