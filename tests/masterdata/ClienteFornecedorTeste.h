#pragma once
// Apoio dos testes de clientes e fornecedores: banco real com o esquema,
// diálogos roteirizados e a janela principal (sem a partida) para as trocas
// de tela.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QCoreApplication>
#include <QString>

class TesteCadastroPessoas : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        TQuorDB::LimpaCacheLista(QString());
    }
    void TearDown() override
    {
        TQuorDB::LimpaCacheLista(QString());
        TesteComDialogos::TearDown();
    }

    // Texto de uma consulta de uma coluna (primeira linha).
    QString Texto(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        return db.Query.IsEmpty() ? QString() : db.Query.Fields(0).AsString();
    }
    bool Nulo(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        return db.Query.IsEmpty() || db.Query.Fields(0).IsNull();
    }

    TBancoTeste banco{true};
};

inline const QString MsgAlterado = QStringLiteral("Outro usuário alterou este registro enquanto você editava.") +
                                   QChar(13) + QStringLiteral("Recarregue o cadastro e salve novamente.");
inline const QString MsgUnico = QStringLiteral("Já existe um cadastro com essa combinação de \"CNPJ, CPF e IE\".");
// Documentos válidos de exemplo.
inline const QString CNPJValido = QStringLiteral("11222333000181");
inline const QString CNPJValido2 = QStringLiteral("11444777000161");
inline const QString CPFValido = QStringLiteral("52998224725");
inline const QString CPFValido2 = QStringLiteral("11144477735");
