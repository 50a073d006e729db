#pragma once
// Apoio dos testes dos web services: um transporte HTTP falso (registra cada
// envio e devolve respostas preparadas, na ordem) e um componente de NF-e
// pronto para chamar o serviço de status com ele: tabela de serviços pequena,
// pasta de schemas, pasta de gravação temporária e certificado A1 de teste.
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeWebServices.h"

#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "tests/support/TextoNasFalhas.h"

// Resposta preparada para um envio do transporte falso.
struct TRespostaFalsaWS {
    TRespostaFalsaWS(int http = 200, QByteArray corpo = {}, int erroInterno = 0, QString falha = {})
        : HTTP(http), Corpo(std::move(corpo)), ErroInterno(erroInterno), Falha(std::move(falha))
    {
    }
    int HTTP = 200;
    QByteArray Corpo;
    int ErroInterno = 0;
    // Falha do envio: "dox" levanta EDoxDFeException (como o transporte real),
    // "std" uma exceção padrão qualquer; vazio = sem falha.
    QString Falha;
};

struct TEnvioFalso {
    QString URL, Metodo, MimeType, SoapAction;
    QStringList Cabecalhos;
    QByteArray Corpo;
};

class TTransporteFalso : public TDFeSSLHttpClass {
public:
    using TDFeSSLHttpClass::TDFeSSLHttpClass;

    QList<TRespostaFalsaWS> Roteiro; // uma por envio; a última se repete
    QList<TEnvioFalso> Envios;

    void Execute() override
    {
        TDFeSSLHttpClass::Execute();
        Envios.append({URL, Method, MimeType, SoapAction, HeaderReq, DataReq});
        const TRespostaFalsaWS r = Roteiro.isEmpty() ? TRespostaFalsaWS{}
                                   : Roteiro.size() >= Envios.size() ? Roteiro.at(Envios.size() - 1)
                                                                      : Roteiro.last();
        HTTPResultCode = r.HTTP;
        InternalErrorCode = r.ErroInterno;
        DataResp = r.Corpo;
        if (r.Falha == QLatin1String("dox"))
            throw EDoxDFeException(QStringLiteral("Erro Interno: %1\r\nErro HTTP: %2\r\nURL: %3")
                                       .arg(InternalErrorCode).arg(HTTPResultCode).arg(URL));
        if (r.Falha == QLatin1String("std")) throw std::runtime_error("falha inesperada do transporte");
    }

    // Valor fora da enumeração, reservado a este transporte: não colide com
    // os transportes reais registrados no processo.
    static TSSLHttpLib Lib()
    {
        static const TSSLHttpLib lib = [] {
            const auto l = static_cast<TSSLHttpLib>(200);
            TDFeSSL::RegistrarHttpLib(l, [](TDFeSSL* s) { return std::make_unique<TTransporteFalso>(s); });
            return l;
        }();
        return lib;
    }
};

// Resposta SOAP do status com o conteúdo dado dentro de nfeResultMsg.
inline QByteArray SoapRespostaStatus(int cStat, const QString& xMotivo, int tMed = 1, const QString& xObs = {},
    const QString& dhRecbto = QStringLiteral("2026-12-10T10:20:30-03:00"))
{
    QString r = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap:Body><nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
        "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
        "<dhRecbto>%3</dhRecbto><tMed>%4</tMed>")
                    .arg(QString::number(cStat), xMotivo, dhRecbto, QString::number(tMed));
    if (!xObs.isEmpty()) r += QStringLiteral("<xObs>") + xObs + QStringLiteral("</xObs>");
    r += QStringLiteral("</retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>");
    return r.toUtf8();
}

// Tabela de serviços dos testes (endereços fictícios).
inline QStringList TabelaServicosTeste(const QString& urlSP = QStringLiteral("https://sp.teste/ws/NFeStatusServico4.asmx"))
{
    return {
        QStringLiteral("[NFe_SP_H]"),
        QStringLiteral("NfeStatusServico_4.00=") + urlSP,
        QStringLiteral("NfeStatusServico_3.10=https://sp.teste/ws/NfeStatusServico2.asmx"),
        QStringLiteral("[NFe_BA_H]"),
        QStringLiteral("NfeStatusServico_3.10=https://ba.teste/ws/NfeStatusServico.asmx"),
        QStringLiteral("NfeStatusServico_4.00=https://ba.teste/ws/NFeStatusServico4.asmx"),
        QStringLiteral("[NFe_MG_H]"),
        QStringLiteral("NfeStatusServico_4.00=https://mg.teste/ws/NFeStatusServico4"),
        QStringLiteral("WSDL=WSDL_MG"),
        QStringLiteral("SoapAction=SOAP_MG"),
        QStringLiteral("[WSDL_MG]"),
        QStringLiteral("NfeStatusServico_4.00=http://mg.teste/wsdl/NFeStatusServico4"),
        QStringLiteral("[SOAP_MG]"),
        QStringLiteral("NfeStatusServico_4.00=http://mg.teste/acao/status"),
        QStringLiteral("[NFe_PR_H]"),
        QStringLiteral("NfeStatusServico_4.00=https://pr.teste/ws/NFeStatusServico4"),
        QStringLiteral("WSDL=WSDL_PR"),
        QStringLiteral("SoapAction=SOAP_PR"),
        QStringLiteral("[WSDL_PR]"),
        QStringLiteral("NfeStatusServico_4.00=http://pr.teste/wsdl/NFeStatusServico4"),
        QStringLiteral("[SOAP_PR]"),
        QStringLiteral("NfeStatusServico_4.00=*"),
        QStringLiteral("[NFe_RS_H]"),
        QStringLiteral("NfeStatusServico_4.00=https://nfe-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx"),
    };
}

// Componente de NF-e com transporte falso, log registrado e pastas temporárias.
class WebServiceTeste : public TesteComPasta {
protected:
    void SetUp() override
    {
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();

        QDir().mkpath(pasta.Arquivo(QStringLiteral("schemas")));
        for (const char* xsd : {"consStatServ_v3.10.xsd", "consStatServ_v4.00.xsd"})
            pasta.Grava(QStringLiteral("schemas/") + QLatin1String(xsd), "<xs:schema/>");

        nfe = std::make_unique<TDoxNFe>();
        TConfiguracoesNFe& c = nfe->Configuracoes();
        c.Arquivos().SetPathSalvar(pasta.Arquivo(QStringLiteral("docs")) + QLatin1Char('/'));
        c.Arquivos().SetPathSchemas(pasta.Arquivo(QStringLiteral("schemas")) + QLatin1Char('/'));
        c.WebServices().SetParams(TabelaServicosTeste());
        c.WebServices().SetUF(QStringLiteral("SP"));
        c.WebServices().SetAmbiente(TDoxTipoAmbiente::taHomologacao);
        c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        c.Certificados().SetArquivoPFX(certs.PFXEmpresa);
        c.Certificados().SetSenha(certs.Senha);
        nfe->SSL().SetSSLHttpLib(TTransporteFalso::Lib());

        nfe->OnGerarLog = [this](const QString& linha, bool& tratado) {
            Log << linha;
            tratado = TratarLog;
        };
        nfe->OnStatusChange = [this] { Estados << int(nfe->Status()); };
    }

    TTransporteFalso& Transporte() { return *dynamic_cast<TTransporteFalso*>(nfe->SSL().SSLHttpClass()); }

    // Arquivos gravados na pasta de documentos, em ordem alfabética.
    QStringList Arquivos() const
    {
        return QDir(pasta.Arquivo(QStringLiteral("docs"))).entryList(QDir::Files, QDir::Name);
    }
    QString LerDoc(const QString& nome) const
    {
        return QString::fromUtf8(pasta.Le(QStringLiteral("docs/") + nome));
    }

    // Mensagem da exceção do motor levantada por f ("" sem exceção).
    template <typename F>
    static QString Falha(F&& f)
    {
        try {
            f();
        } catch (const EDoxException& e) {
            return e.Mensagem();
        }
        return QString();
    }

    std::unique_ptr<TDoxNFe> nfe;
    QStringList Log;
    QList<int> Estados;
    bool TratarLog = false;
};
