#pragma once
// Data e hora gravadas numa linha do banco, conferidas contra o instante de
// agora no relógio de um fuso (o do estado da empresa).
#include "data/QuorDB.h"
#include "tests/support/FusoDaMaquina.h"

#include <gtest/gtest.h>

inline ::testing::AssertionResult GravadaAgoraNoFuso(const QString& tabela, int id, const QString& data,
                                                     const QString& hora, const char* zona)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT %1, %2 FROM %3 WHERE ID = %4").arg(data, hora, tabela).arg(id));
    db.Query.Open();
    if (db.Query.Eof()) return ::testing::AssertionFailure() << tabela.toStdString() << " sem a linha " << id;
    const QDate d = db.Query.Fields(0).AsDate();
    const QTime t = db.Query.Fields(1).AsTime();
    if (PertoDeAgoraNoFuso(d, t, zona)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << tabela.toStdString() << " " << id << ": " << data.toStdString() << " "
                                         << d.toString(Qt::ISODate).toStdString() << " " << hora.toStdString() << " "
                                         << t.toString().toStdString() << " não é agora em " << zona;
}
