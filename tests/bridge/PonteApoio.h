#pragma once
// Apoio dos testes da ponte fiscal: banco embarcado com todas as tabelas,
// diálogos roteirizados, Config apontando para o certificado A1 de teste, os
// schemas oficiais do programa, a UF SP em homologação, e cada componente
// preparado pela ponte apontado para a autorizadora falsa em 127.0.0.1.
#include "data/QuorCore.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxConfigura.h"
#include "fiscal/engine/DoxDFe.h"
#include "tests/issuing_nfe/NFTeste.h"
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QStringList>

// Empresa de teste completa nas configurações (a conferência da NF passa).
inline void EmpresaTesteNasConfiguracoes()
{
    Config->SetCodMunic(3550308);
    Config->SetCNPJ(TCertificadosTeste::CNPJEmpresa());
    Config->SetIE(QStringLiteral("110042490114"));
    Config->SetRazao(QStringLiteral("EMPRESA TESTE LTDA"));
    Config->SetFantasia(QStringLiteral("TESTE"));
    Config->SetLogradouro(QStringLiteral("RUA DAS FLORES"));
    Config->SetNumero(QStringLiteral("10"));
    Config->SetBairro(QStringLiteral("CENTRO"));
    Config->SetMunicipios(QStringLiteral("SAO PAULO"));
    Config->SetCEP(1001000);
    Config->SetTelefone(QStringLiteral("1133334444"));
    Config->SetRegime(1);
}

// NF-e de teste nas configurações: SP em homologação, o certificado A1 da
// empresa de teste (os certificados já feitos), o CSC de teste, os schemas
// do programa e a pasta dos XMLs pedida.
inline void NFeDeTesteNasConfiguracoes(const QString& pastaXMLs)
{
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    Config->SetUF(QStringLiteral("SP"));
    Config->SetNFTipoCert(0);
    Config->SetNFCertificadoA1(certs.PFXEmpresa);
    Config->SetNFSenhaCert(certs.Senha);
    Config->SetNFAmbienteProducao(false);
    Config->SetNFContingencia(false);
    Config->SetNFIdCSC(QStringLiteral("000001"));
    Config->SetNFCSC(ApoioComponenteNFe::CSCTeste);
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30"));
    Config->SetNFLocalArquivos(pastaXMLs);
}

class TestePonte : public TesteNF {
protected:
    void SetUp() override
    {
        TesteNF::SetUp();
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
        NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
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

    // Empresa completa nas configurações (a conferência da NF passa).
    void EmpresaCompleta() { EmpresaTesteNasConfiguracoes(); }

    // NFC-e de 15,00 com dois itens (10,00 e 5,00) paga em dinheiro.
    int NFCe(const QString& vnf = QStringLiteral("15"), const QString& serie = QStringLiteral("1"), int modelo = 65)
    {
        const int id = InsereNF(modelo, serie, ++numero, 0,
                                QStringLiteral("NATOP, VPROD, VNF, FINNFE, TPNF, CRT, IDDEST, INDFINAL, INDPRES"),
                                QStringLiteral("'VENDA', 15, %1, 1, 1, 0, 1, 1, 1").arg(vnf));
        Item(id, QStringLiteral("10"));
        Item(id, QStringLiteral("5"));
        Pag(id, 1, vnf);
        return id;
    }
    // Item CSOSN 102 com PIS e COFINS 49; devolve o ID.
    int Item(int nf, const QString& vprod, const QString& extras = QString(), const QString& valores = QString())
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, CPROD, XPROD, NCM, CFOP, UCOM, QCOM, "
                                       "VUNCOM, VPROD, VDESC, UTRIB, QTRIB, VUNTRIB, INDTOT, ORIG, CSOSN_CST%1) VALUES "
                                       "(%2, 1, '1', 'PRODUTO', '22021000', '5102', 'UN', 1, %3, %3, 0, 'UN', 1, %3, "
                                       "1, 0, 102%4) RETURNING ID")
                            .arg(extras.isEmpty() ? QString() : QStringLiteral(", ") + extras)
                            .arg(nf)
                            .arg(vprod)
                            .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
        db.Query.Open();
        const int item = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_PIS (ID_ITEM, CST) VALUES (%1, 49)").arg(item));
        banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_COFINS (ID_ITEM, CST) VALUES (%1, 49)").arg(item));
        return item;
    }
    void Pag(int nf, int tpag, const QString& vpag, const QString& vtroco = QStringLiteral("0"))
    {
        banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG, VTROCO) VALUES (%1, %2, %3, %4)")
                          .arg(nf)
                          .arg(tpag)
                          .arg(vpag, vtroco));
    }

    int numero = 100;

    // A autorizadora falsa que os componentes usam daqui em diante.
    void UsaSefaz(const TServidorHttpsFalso& sefaz) { enderecoSefaz = sefaz.Endereco(); }

    QString enderecoSefaz = QStringLiteral("https://127.0.0.1:9");
    std::shared_ptr<TDoxTools> dox;
    QStringList Situacoes;
    QList<int> Esperas;
};
