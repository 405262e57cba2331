#pragma once

#include <QLoggingCategory>
#include <QStringList>

#include <QtGlobal>

#include <algorithm>
#include <initializer_list>
#include <vector>

// Records the messages logged in one category, or in several, while it lives, debug ones included,
// and lets every other message through to the handler that was in place.
class LogCapture
{
public:
    explicit LogCapture(const char* category) : LogCapture({category}) {}
    explicit LogCapture(std::initializer_list<const char*> categories) : m_categories(categories)
    {
        current() = this;
        QStringList rules;
        for (const char* category : categories)
            rules << QStringLiteral("%1.debug=true").arg(QLatin1String(category));
        QLoggingCategory::setFilterRules(rules.join(QLatin1Char('\n')));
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
        if (capture && capture->captures(context.category)) {
            capture->messages << message;
            if (type == QtWarningMsg || type == QtCriticalMsg)
                capture->warnings << message;
            return;
        }
        if (capture && capture->m_previous)
            capture->m_previous(type, context, message);
    }

    bool captures(const char* category) const
    {
        return category && std::any_of(m_categories.begin(), m_categories.end(),
                                       [category](const char* c) { return qstrcmp(category, c) == 0; });
    }

    const std::vector<const char*> m_categories;
    QtMessageHandler m_previous = nullptr;
};
