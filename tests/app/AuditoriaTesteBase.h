#pragma once
// Base dos testes de auditoria, permissões e suporte: pasta própria, Tools com
// diálogos roteirizados, Config da pasta e um banco com todas as tabelas.
#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

class TesteAuditoriaBase : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
        Config->SetUsuarioID(0);
        Config->SetUsuarioNome(QString());
        LimpaPermissoes();
        DefineRelogioSuporte(nullptr);
        DefineAoLiberarSuporte(nullptr);
        // Máquina que já passou pelo primeiro acesso do suporte: a senha dela
        // é a de sempre dos testes, mas não é mais a padrão do programa.
        Config->SetSenhaSuporte(Tools->Codifica(GeraHashSenha(QStringLiteral("8085617"), 1000)));
    }
    void TearDown() override
    {
        LimpaPermissoes();
        DefineRelogioSuporte(nullptr);
        DefineAoLiberarSuporte(nullptr);
        Config.reset();
        TesteComDialogos::TearDown();
    }
    void Loga(int id, const QString& nome)
    {
        Config->SetUsuarioID(id);
        Config->SetUsuarioNome(nome);
    }
    // Linhas de AUDITORIA como "TABELA|CAMPO|VALOR_ANTIGO|VALOR_NOVO|IDENTIFICACAO|ID_USUARIO|USUARIO", por ID.
    QStringList LinhasAuditoria() const
    {
        TQuorDB db(banco.Parametros());
        db.OpenSQL(QStringLiteral("SELECT TABELA, CAMPO, VALOR_ANTIGO, VALOR_NOVO, IDENTIFICACAO, ID_USUARIO, USUARIO "
                                  "FROM AUDITORIA ORDER BY ID"));
        QStringList r;
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            QStringList campos;
            for (int i = 0; i < 7; ++i) campos << db.Query.Fields(i).AsString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }

    TBancoTeste banco{true};
};
