#include "catalogue/BackgroundWork.h"

#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

TEST(BackgroundWork, RunsOnAWorkerFromTheUserInterfaceThreadAndInPlaceElsewhere)
{
    QThread* here = QThread::currentThread();
    EXPECT_NE(BackgroundWork::run([] { return QThread::currentThread(); }), here);

    QThread* worker = nullptr;
    QThread* ranOn = nullptr;
    std::thread other([&] {
        worker = QThread::currentThread();
        ranOn = BackgroundWork::run([] { return QThread::currentThread(); });
    });
    other.join();
    EXPECT_EQ(ranOn, worker);

    int done = 0;
    BackgroundWork::run([&] { ++done; });
    EXPECT_EQ(done, 1) << "work without a result is waited for too";
}

TEST(BackgroundWork, WhatTheWorkThrowsReachesTheCaller)
{
    EXPECT_THROW(BackgroundWork::run([]() -> int { throw std::runtime_error("disk gone"); }),
                 std::runtime_error);
    EXPECT_THROW(BackgroundWork::run([] { throw std::runtime_error("disk gone"); }), std::runtime_error);
}
