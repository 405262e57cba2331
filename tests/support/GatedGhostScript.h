#pragma once

#include "catalogue/BackgroundWork.h"
#include "catalogue/ProcessToolRunner.h"
#include "catalogue/TestHook.h"
#include "catalogue/ToolRunner.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

// GhostScript held at a gate before each run of a page's render, then run for real, unless it is
// told to fail; the pages each run renders are recorded. Every other tool runs as it is.
inline TestHook& beforeEachRender()
{
    static TestHook& hold = TestHook::lasting();
    return hold;
}

inline void holdEachRender(std::function<void()> pass)
{
    beforeEachRender().set(std::move(pass));
}

class GatedGhostScript : public ToolRunner
{
public:
    ToolResult run(const QString& program, const QStringList& arguments, const QString& folder, int timeoutMs,
                   const WriteBound& bound) override
    {
        if (arguments.filter(QStringLiteral("-dFirstPage=")).isEmpty())
            return ProcessToolRunner().run(program, arguments, folder, timeoutMs, bound);
        // Like the real runner, it runs on a worker while a caller on the window's thread waits.
        return BackgroundWork::run([&] {
            std::optional<Failure> failure;
            {
                const std::lock_guard guard(m_lock);
                m_pages << arguments.filter(QStringLiteral("-dFirstPage=")).join(QString());
                if (m_failing != 0)
                    failure = m_failure;
                if (m_failing > 0)
                    --m_failing;
            }
            // Past the gate the run touches this runner no more: the test that made it may have
            // ended while the run was held.
            beforeEachRender().run();
            if (failure)
                return failedRun(program, arguments, folder, timeoutMs, bound, *failure);
            return ProcessToolRunner().run(program, arguments, folder, timeoutMs, bound);
        });
    }
    // So many of the next runs fail (-1: every one), leaving in the page's file the bytes given
    // (none: no file) and exiting 1 with GhostScript's error lines.
    void failRuns(int runs, std::optional<QByteArray> leaves = std::nullopt)
    {
        // Swapped in, not moved into the initializer: GCC 12 with the sanitizers takes the move of an
        // empty optional there for a read of uninitialized bytes, and warns.
        Failure failure{.way = Failure::Way::ExitsWithErrors, .leaves = std::nullopt, .kept = 0};
        failure.leaves.swap(leaves);
        failNext(runs, std::move(failure));
    }
    // So many of the next runs (-1: every one) are killed at their time limit, leaving no file.
    void timeOutRuns(int runs)
    {
        failNext(runs, {.way = Failure::Way::TimesOut, .leaves = std::nullopt, .kept = 0});
    }
    // So many of the next runs (-1: every one) render the page, then exit 0 as GhostScript does on a
    // full disk, the page's file cut to the bytes given (a negative number: so many bytes short of
    // the whole page).
    void cutRuns(int runs, qint64 kept)
    {
        failNext(runs, {.way = Failure::Way::CutsThePage, .leaves = std::nullopt, .kept = kept});
    }
    // How many runs rendered the page.
    int rendersOf(int page)
    {
        const std::lock_guard guard(m_lock);
        return static_cast<int>(m_pages.count(QStringLiteral("-dFirstPage=%1").arg(page)));
    }

    static inline const QByteArray kErrors = "Error: /undefined in --runpdf--\nOperand stack:\n";

private:
    // How each failing run fails.
    struct Failure
    {
        enum class Way
        {
            ExitsWithErrors,
            TimesOut,
            CutsThePage,
        };
        Way way = Way::ExitsWithErrors;
        // What an exit with errors leaves in the page's file; none: no file.
        std::optional<QByteArray> leaves;
        // What a cut keeps of the page's file; negative: so many bytes short of the whole page.
        qint64 kept = 0;
    };

    void failNext(int runs, Failure failure)
    {
        const std::lock_guard guard(m_lock);
        m_failing = runs;
        m_failure = std::move(failure);
    }

    static ToolResult failedRun(const QString& program, const QStringList& arguments, const QString& folder,
                                int timeoutMs, const WriteBound& bound, const Failure& failure)
    {
        if (failure.way == Failure::Way::CutsThePage) {
            const ToolResult run = ProcessToolRunner().run(program, arguments, folder, timeoutMs, bound);
            QFile page(pageFileOf(arguments));
            const qint64 kept = failure.kept < 0 ? page.size() + failure.kept : failure.kept;
            EXPECT_TRUE(page.resize(kept)) << page.errorString().toStdString();
            return run;
        }
        ToolResult run;
        run.program = program;
        run.started = true;
        if (failure.way == Failure::Way::TimesOut) {
            run.timedOut = true;
            return run;
        }
        if (failure.leaves) {
            QFile page(pageFileOf(arguments));
            EXPECT_TRUE(page.open(QIODevice::WriteOnly));
            page.write(*failure.leaves);
        }
        run.exitCode = 1;
        run.errors = kErrors;
        return run;
    }

    // The page file a run writes, from GhostScript's output name.
    static QString pageFileOf(const QStringList& arguments)
    {
        QString output = arguments.filter(QStringLiteral("-sOutputFile=")).join(QString()).mid(13);
        return output.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }

    std::mutex m_lock;
    QStringList m_pages;
    int m_failing = 0;
    Failure m_failure;
};
