#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/log.h"
#include "engine/runtime.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A fresh runtime with one loaded-by-hand screen, stepped by the test.
class EngineTest : public ::testing::Test {
protected:
    // Outlives the screens, whose behaviours write into it while they are torn down.
    QStringList journal;
    engine::Runtime runtime;
    engine::Scene testScreen{runtime, QStringLiteral("Test")};

    engine::Element* Root(const QString& name = QStringLiteral("root")) {
        return engine::Element::CreateRoot(name, &testScreen);
    }
    void Frames(int count, double dt = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) runtime.Loop().Step(dt);
    }
};

// Writes every hook it hears into a shared journal.
class Recorder : public engine::Behaviour {
    Q_OBJECT
public:
    explicit Recorder(QStringList* journal, QString tag = QStringLiteral("r"))
        : _journal(journal), _tag(tag) {}
    int updates = 0;

protected:
    void Awake() override { Note(QStringLiteral("Awake")); }
    void OnEnable() override { Note(QStringLiteral("OnEnable")); }
    void Start() override { Note(QStringLiteral("Start")); }
    void Update() override { ++updates; }
    void OnDisable() override { Note(QStringLiteral("OnDisable")); }
    void OnDestroy() override { Note(QStringLiteral("OnDestroy")); }

private:
    void Note(const QString& hook) { _journal->append(_tag + QLatin1Char(':') + hook); }
    QStringList* _journal;
    QString _tag;
};
