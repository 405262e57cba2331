#pragma once

#include "catalogue/BackgroundWork.h"

#include <QThreadPool>

// The book pool, and with it Qt's shared pool, cut down to one thread while it lives, as on a
// one-processor machine.
class OneProcessor
{
public:
    OneProcessor()
        : m_book(BackgroundWork::pool().maxThreadCount()),
          m_shared(QThreadPool::globalInstance()->maxThreadCount())
    {
        BackgroundWork::pool().setMaxThreadCount(1);
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~OneProcessor()
    {
        BackgroundWork::pool().setMaxThreadCount(m_book);
        QThreadPool::globalInstance()->setMaxThreadCount(m_shared);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    const int m_book;
    const int m_shared;
};
