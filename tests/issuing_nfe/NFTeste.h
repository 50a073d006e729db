#pragma once
// Base dos testes de emissão: pasta própria, banco embarcado com todas as
// tabelas, Tools com diálogos roteirizados e o Config do programa (sem a
// carga do CONFIG: os números em memória começam em 1).
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class TesteNF : public TesteComDialogos {
protected:
    TBancoTeste banco{true};

    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
        Config->LembraNFNumero(55, 1);
        Config->LembraNFNumero(65, 1);
        Config->SetUsuarioID(1);
    }
    void TearDown() override
    {
        Config.reset();
        TesteComDialogos::TearDown();
    }

    // Valor do CONFIG (vazio sem a linha).
    QString ValorConfig(const QString& campo)
    {
        TQuorDB db;
        QString v;
        db.getConfig(campo, v);
        return v;
    }
    void GravaConfig(const QString& campo, const QString& valor)
    {
        TQuorDB db;
        db.setConfig(campo, valor);
    }

    // Nota gravada direto no banco (sem o modelo); devolve o ID.
    int InsereNF(int modelo, const QString& serie, int nnf, int situacao = 0, const QString& extras = QString(),
                 const QString& valoresExtras = QString())
    {
        const QString sql =
            QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, DATA_CADASTRO, HORA_CADASTRO%1) "
                           "VALUES (%2, %3, %4, %5, CURRENT_DATE, CURRENT_TIME%6) RETURNING ID")
                .arg(extras.isEmpty() ? QString() : QStringLiteral(", ") + extras)
                .arg(modelo)
                .arg(serie.isNull() ? QStringLiteral("NULL") : QStringLiteral("'") + serie + QStringLiteral("'"))
                .arg(nnf)
                .arg(situacao)
                .arg(valoresExtras.isEmpty() ? QString() : QStringLiteral(", ") + valoresExtras);
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }

    QStringList Titulos() const
    {
        QStringList t;
        for (const auto& d : dialogos.Dialogos()) t << d.Titulo;
        return t;
    }
};
