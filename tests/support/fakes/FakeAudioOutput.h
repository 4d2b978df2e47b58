#pragma once

#include "Platform/AudioPlayer.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

// What a fake sound output was asked for, shared by it and the players it opened.
struct SoundLog {
    // In order: "open <file name>", "prepare", "rewind", "play".
    QStringList journal;
    // The whole paths opened.
    QStringList opened;
    int plays = 0;
};

class FakePlayer : public AudioPlayer {
public:
    explicit FakePlayer(std::shared_ptr<SoundLog> log) : m_log(std::move(log)) {}
    void prepareToPlay() override { m_log->journal << QStringLiteral("prepare"); }
    void rewind() override { m_log->journal << QStringLiteral("rewind"); }
    bool play() override
    {
        m_log->journal << QStringLiteral("play");
        ++m_log->plays;
        return true;
    }
    bool isPlaying() const override { return false; }

private:
    std::shared_ptr<SoundLog> m_log;
};

// Opens every path, and plays nothing.
class FakeAudioOutput : public AudioOutput {
public:
    explicit FakeAudioOutput(std::shared_ptr<SoundLog> log = std::make_shared<SoundLog>())
        : m_log(std::move(log))
    {}
    std::unique_ptr<AudioPlayer> open(const QString &path, QString *) override
    {
        m_log->opened << path;
        m_log->journal << QStringLiteral("open ") + QFileInfo(path).fileName();
        return std::make_unique<FakePlayer>(m_log);
    }
    const std::shared_ptr<SoundLog> &log() const { return m_log; }

private:
    std::shared_ptr<SoundLog> m_log;
};
