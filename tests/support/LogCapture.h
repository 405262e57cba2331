#pragma once

#include <QLoggingCategory>
#include <QStringList>

#include <QtGlobal>

// Records the messages logged in one category while it lives, debug ones included, and lets every
// other message through to the handler that was in place.
class LogCapture
{
public:
    explicit LogCapture(const char* category) : m_category(category)
    {
        current() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(category)));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString()); // tests set no rules of their own
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList messages;
    // Those of them logged as warnings or worse, which show without any logging rule.
    QStringList warnings;

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = current();
        if (capture && context.category && qstrcmp(context.category, capture->m_category) == 0) {
            capture->messages << message;
            if (type == QtWarningMsg || type == QtCriticalMsg)
                capture->warnings << message;
            return;
        }
        if (capture && capture->m_previous)
            capture->m_previous(type, context, message);
    }

    const char* m_category;
    QtMessageHandler m_previous = nullptr;
};
