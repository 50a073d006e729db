#pragma once
// Apoio dos testes da ponte fiscal: banco embarcado com todas as tabelas,
// diálogos roteirizados, Config apontando para o certificado A1 de teste, os
// schemas oficiais do programa, a UF SP em homologação, e cada componente
// preparado pela ponte apontado para a autorizadora falsa em 127.0.0.1.
#include "app/QuorCore.h"
#include "fiscal/bridge/QuorDox.h"
#include "fiscal/bridge/QuorDoxConfigura.h"
#include "fiscal/engine/DoxDFe.h"
#include "tests/issuing/NFTeste.h"
#include "tests/nfe/NFeComponenteApoio.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QStringList>

class TestePonte : public TesteNF {
protected:
    void SetUp() override
    {
        TesteNF::SetUp();
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
        Config->SetUF(QStringLiteral("SP"));
        Config->SetNFTipoCert(0);
        Config->SetNFCertificadoA1(certs.PFXEmpresa);
        Config->SetNFSenhaCert(certs.Senha);
        Config->SetNFAmbienteProducao(false);
        Config->SetNFContingencia(false);
        Config->SetNFIdCSC(QStringLiteral("000001"));
        Config->SetNFCSC(ApoioComponenteNFe::CSCTeste);
        Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30"));
        Config->SetNFLocalArquivos(pasta.Arquivo(QStringLiteral("XMLs")));
        DefinePreparoComponente([this](TDoxDFe& c) {
            c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(enderecoSefaz));
            c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        });
        DefineMostraStatus([this](const QString& t) { Situacoes << t; });
        DefineEspera([this](int ms) { Esperas << ms; });
        dox = std::make_shared<TDoxTools>();
    }
    void TearDown() override
    {
        DefinePreparoComponente(nullptr);
        DefineMostraStatus(nullptr);
        DefineEspera(nullptr);
        TesteNF::TearDown();
    }

    // A autorizadora falsa que os componentes usam daqui em diante.
    void UsaSefaz(const TServidorHttpsFalso& sefaz) { enderecoSefaz = sefaz.Endereco(); }

    QString enderecoSefaz = QStringLiteral("https://127.0.0.1:9");
    std::shared_ptr<TDoxTools> dox;
    QStringList Situacoes;
    QList<int> Esperas;
};
