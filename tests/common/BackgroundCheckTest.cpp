#include "BackgroundCheck.h"
#include "Exception.h"
#include "TestSupport.h"
#include "XmlFileReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BackgroundCheck, GivesTheCountTheFailureOrStopsOnRequest)
{
    BackgroundCheck counted([](std::stop_token) { return qint64(42); });
    EXPECT_EQ(counted.wait(), 42);
    EXPECT_TRUE(counted.succeeded());
    EXPECT_EQ(counted.count(), 42);

    BackgroundCheck failed([](std::stop_token) -> qint64 { throw Exception(QStringLiteral("bad file")); });
    EXPECT_EQ(errorOf([&] { failed.wait(); }), QStringLiteral("bad file"));
    EXPECT_FALSE(failed.succeeded());

    // A check that runs until it is stopped: stopped on request, and on destruction (else the test hangs).
    const auto endless = [](std::stop_token stop) {
        while (!stop.stop_requested())
            std::this_thread::yield();
        return qint64(-1);
    };
    BackgroundCheck stopped(endless);
    stopped.requestStop();
    EXPECT_LT(stopped.wait(), 0);
    EXPECT_FALSE(stopped.succeeded());
    EXPECT_EQ(stopped.count(), -1);
    { BackgroundCheck dropped(endless); }

    // Reading a file to its end stops where it is asked to.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xml"));
    ASSERT_TRUE(writeFile(path, "<a><b/>text<c/></a>"));
    EXPECT_EQ(XmlFileReader(path).readToEnd(), 4);
    std::stop_source source;
    source.request_stop();
    EXPECT_EQ(XmlFileReader(path).readToEnd(source.get_token()), -1);
}
