#pragma once
// Base dos testes da emissão de MDF-e: pasta própria, banco embarcado com
// todas as tabelas, Tools com diálogos roteirizados e o Config do programa
// (sem a carga do CONFIG: série 1, próximo número 1, empresa em SP).
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "issuing/mdfe/model.mdf.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class TesteMDF : public TesteComDialogos {
protected:
    TBancoTeste banco{true};

    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
        Config->LembraNFNumero(58, 1);
        Config->SetUsuarioID(1);
        Config->SetUF(QStringLiteral("SP"));
        Config->SetNFSerie58(1);
        dialogos.Limpa();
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

    // Manifesto gravado direto no banco (sem o modelo); devolve o ID.
    // colunas/valores: pares extras, já no formato do SQL.
    int InsereMDF(int serie, int numero, int situacao = 0, const QString& colunas = QString(),
                  const QString& valores = QString())
    {
        const QString sql = QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, DATA_CADASTRO, "
                                           "HORA_CADASTRO%1) VALUES (58, %2, %3, %4, CURRENT_DATE, CURRENT_TIME%5) "
                                           "RETURNING ID")
                                .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                                .arg(serie)
                                .arg(numero)
                                .arg(situacao)
                                .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores);
        return InsereID(sql);
    }
    // Roda um INSERT ... RETURNING ID, confirma e devolve o ID.
    int InsereID(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }

    // Manifesto novo pelo modelo (padrões de novo()); devolve o ID (0 quando recusado).
    int SalvaNovo(std::shared_ptr<IMDF>* saida = nullptr)
    {
        std::shared_ptr<IMDF> m = NovoMDFModel()->novo();
        m->SetUFFIM(QStringLiteral("PR"));
        int id = 0;
        NovoMDFModel()->Modo(1).MDF(m).salvar(id);
        if (saida) *saida = m;
        return id;
    }

    int Inteiro(const QString& sql) { return int(banco.Inteiro(sql)); }
    int SituacaoDe(int id) { return Inteiro(QStringLiteral("SELECT SITUACAO FROM MDFE WHERE ID = %1").arg(id)); }
    int NumeroDe(int id) { return Inteiro(QStringLiteral("SELECT NMDF FROM MDFE WHERE ID = %1").arg(id)); }
    // Texto de uma coluna ("<NULL>" para NULL).
    QString TextoDe(int id, const QString& coluna, const QString& tabela = QStringLiteral("MDFE"))
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(coluna, tabela));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        if (db.Query.Eof()) return QStringLiteral("<SEM LINHA>");
        return db.Query.Fields(0).IsNull() ? QStringLiteral("<NULL>") : db.Query.Fields(0).AsString();
    }
};
