#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>
#include <cstdint>

// Videos made by the ffmpeg command-line tool for the tests of the media
// services. Tests skip when it is not installed. Clips several tests share
// are made once per test program; each test works on its own copy.
class VideoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            GTEST_SKIP() << "ffmpeg not installed";
    }

    QString file(const QString& name) const { return dir.filePath(name); }

    void run(const QStringList& args) const
    {
        QProcess p;
        p.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // The colourful test pattern, `seconds` long, encoded with `codec`.
    QString makeVideo(const QString& name, double seconds, const QStringList& codec) const
    {
        run(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=320x240:rate=25:duration=%1").arg(seconds)}
            + codec + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), file(name)});
        return file(name);
    }

    // A copy in this test's folder of a clip made once by `args` (the output
    // path is appended).
    QString sharedClip(const QString& name, const QStringList& args) const
    {
        static QTemporaryDir store;
        static QMap<QString, bool> made;
        const QString master = store.filePath(name);
        if (!made.value(name)) {
            run(args + QStringList{master});
            made.insert(name, true);
        }
        const QString copy = file(name);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(master, copy));
        return copy;
    }

    // 2.4 s of 64×64 H.264 at 25 frames a second with B-frames and a key
    // frame every 12, frame n all of grey 4n, with AAC sound.
    QString lumaClip(const QString& name = QStringLiteral("luma.mp4")) const
    {
        return sharedClip(name, lumaArgs() + QStringList{QStringLiteral("-f"), QStringLiteral("mp4")});
    }

    // The same frames in an MPEG transport stream whose clock starts late.
    QString lumaTransportStream(const QString& name = QStringLiteral("luma.mts")) const
    {
        return sharedClip(name, lumaArgs()
                                    + QStringList{QStringLiteral("-output_ts_offset"), QStringLiteral("1.4"),
                                                  QStringLiteral("-f"), QStringLiteral("mpegts")});
    }

    static QStringList lumaArgs()
    {
        return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("nullsrc=s=64x64:r=25:d=2.4,format=gray,geq=lum=4*N,format=yuv420p"),
                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=2.4"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-qp"), QStringLiteral("1"), QStringLiteral("-bf"), QStringLiteral("2"),
                QStringLiteral("-g"), QStringLiteral("12"), QStringLiteral("-keyint_min"), QStringLiteral("12"),
                QStringLiteral("-sc_threshold"), QStringLiteral("0"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                QStringLiteral("-b:a"), QStringLiteral("64k")};
    }

    // Frame n of the luma clip is grey 4n: luma 16 + 4n·219/255 in the
    // stream's limited range.
    static int frameLuma(int n) { return int(std::lround(16 + 4 * n * 219.0 / 255.0)); }
    static int frameGrey(int n) { return 4 * n; }

    // 320×180 blue with a red 40×40 square at the top left, H.264 in BT.709, its
    // track matrix set to `matrix` (the ffmpeg tool of this system writes no
    // matrix of its own).
    QString squareClip(const QString& name, const std::array<std::int32_t, 9>& matrix) const
    {
        const QString path = sharedClip(QStringLiteral("square.mp4"),
                                        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                         QStringLiteral("color=c=blue:s=320x180:r=25:d=0.4,format=rgb24,"
                                                        "drawbox=x=0:y=0:w=40:h=40:color=red:t=fill,"
                                                        "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p"),
                                         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                         QStringLiteral("yuv420p"), QStringLiteral("-colorspace"),
                                         QStringLiteral("bt709"), QStringLiteral("-color_primaries"),
                                         QStringLiteral("bt709"), QStringLiteral("-color_trc"), QStringLiteral("bt709"),
                                         QStringLiteral("-f"), QStringLiteral("mp4")});
        QByteArray bytes = TestSupport::readFile(path);
        setFirstTrackMatrix(bytes, matrix);
        QFile::remove(path);
        TestSupport::writeFile(file(name), bytes);
        return file(name);
    }

    // Writes `matrix` into the first track header of an MP4 file in memory.
    static void setFirstTrackMatrix(QByteArray& mp4, const std::array<std::int32_t, 9>& matrix)
    {
        const qsizetype tkhd = mp4.indexOf("tkhd");
        ASSERT_GT(tkhd, 4);
        const int version = uchar(mp4.at(tkhd + 4));
        // After the version and flags: times, track id, reserved, duration
        // (32 or 64 bits), reserved, layer, group, volume, reserved.
        const qsizetype at = tkhd + 4 + 4 + (version == 1 ? 8 + 8 + 4 + 4 + 8 : 4 + 4 + 4 + 4 + 4) + 8 + 2 + 2 + 2 + 2;
        for (int i = 0; i < 9; ++i) {
            const auto v = quint32(matrix[size_t(i)]);
            for (int b = 0; b < 4; ++b)
                mp4[at + i * 4 + b] = char((v >> (24 - 8 * b)) & 0xff);
        }
    }

    QTemporaryDir dir;
    QString ffmpeg;
};
