/*
 * Sets up, for each test, a component that signs, validates, saves and transmits inside a
 * temporary folder. A test normally loads a manifest through Carregar, points the service table at
 * a fake server with Apontar when it needs one, and then checks the files on disk, the text of the
 * exception or the request received. Two callbacks installed during setup copy the log lines and
 * status changes into lists that live as long as the test. Apontar depends on the component
 * created by SetUp and replaces the service table, so it must run before the call that uses the
 * network.
 */
#pragma once
// Componente do MDF-e pronto para os testes: certificado A1 de teste, schemas
// oficiais, pasta de gravação temporária e uma autorizadora falsa em
// 127.0.0.1 (HTTPS com certificado de cliente) na tabela de serviços.
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "fiscal/mdfe/DoxMDFeWebServices.h"
#include "tests/fiscal_mdfe/MDFeApoioTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QDir>
#include <QDirIterator>

#include <memory>

namespace mdfe_teste {

// Resposta SOAP com o conteúdo no elemento de resultado dado.
inline QByteArray SoapMDFe(const QString& resultado, const QString& conteudo)
{
    // Both arguments are concatenated without escaping, so conteudo must already be well-formed
    // XML and resultado a valid element name.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><")
        + resultado + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/x\">") + conteudo
        + QStringLiteral("</") + resultado + QStringLiteral("></soap:Body></soap:Envelope>"))
        .toUtf8();
}

class ComponenteMDFeTeste : public TesteComPasta {
protected:
    void SetUp() override
    {
        // A fatal assertion here ends SetUp early and the framework skips the test body, so a test
        // does not run with mdfe still null when the certificates could not be made.
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
        mdfe = std::make_unique<TDoxMDFe>();
        TConfiguracoesMDFe& c = mdfe->Configuracoes();
        c.Arquivos().SetPathSalvar(pasta.Arquivo(QStringLiteral("docs")) + QLatin1Char('/'));
        c.Arquivos().SetPathMDFe(pasta.Arquivo(QStringLiteral("mdfe")));
        c.Arquivos().SetPathEvento(pasta.Arquivo(QStringLiteral("eventos")));
        c.Arquivos().SetPathSchemas(PastaSchemasMDFe());
        c.WebServices().SetUF(QStringLiteral("SP"));
        c.WebServices().SetAmbiente(TDoxTipoAmbiente::taHomologacao);
        c.WebServices().SetTimeOut(5000);
        c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        c.Certificados().SetArquivoPFX(certs.PFXEmpresa);
        c.Certificados().SetSenha(certs.Senha);
        mdfe->SSL().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        mdfe->SSL().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        // Setting tratado to false reports the line as not handled here; the callback just keeps a
        // copy for the assertions.
        mdfe->OnGerarLog = [this](const QString& linha, bool& tratado) {
            Log << linha;
            tratado = false;
        };
        // Keeps the numeric status at each change, so a test can check the whole sequence and not
        // just the final state.
        mdfe->OnStatusChange = [this] { Estados << int(mdfe->Status()); };
    }

    // Tabela de serviços com a autorizadora falsa (SP usa a SVRS).
    void Apontar(const TServidorHttpsFalso& sefaz)
    {
        // Each service gets its own route under /ws/, so the route of a received request tells
        // which service was called: the status service arrives as /ws/status.
        const QString u = sefaz.Url(QStringLiteral("/ws/"));
        // The list is INI text, one line per item. The SP section has just a Usar line naming the
        // SVRS section, where the addresses are, so the lookup has to follow that redirection.
        mdfe->Configuracoes().WebServices().SetParams({QStringLiteral("[MDFe_SP_H]"), QStringLiteral("Usar=MDFe_SVRS_H"),
            QStringLiteral("[MDFe_SVRS_H]"), QStringLiteral("MDFeStatusServico_3.00=") + u + QStringLiteral("status"),
            QStringLiteral("MDFeRecepcaoSinc_3.00=") + u + QStringLiteral("recepcao"),
            QStringLiteral("MDFeConsultaProtocolo_3.00=") + u + QStringLiteral("consulta"),
            QStringLiteral("RecepcaoEvento_3.00=") + u + QStringLiteral("evento"),
            QStringLiteral("MDFeConsNaoEnc_3.00=") + u + QStringLiteral("naoenc"),
            QStringLiteral("MDFeRetRecepcao_3.00=") + u + QStringLiteral("recibo"),
            QStringLiteral("MDFeDistDFeInt_3.00=") + u + QStringLiteral("dist"),
            QStringLiteral("URL-QRCode=https://qr.teste/mdfe/qrCode")});
        // Loads the table given just above, so it has to come after SetParams.
        mdfe->LerParamsIni(false);
    }

    // Um manifesto rodoviário completo carregado no componente.
    TManifesto& Carregar()
    {
        // Each call adds one more manifest to the list, so two calls leave two loaded. The list
        // owns the item: do not use the returned reference after Manifestos().Clear().
        TManifesto& m = mdfe->Manifestos().Add();
        PreencherRodoCompleto(m.MDFe);
        return m;
    }

    // Arquivos gravados (caminhos relativos à pasta do teste), ordenados.
    QStringList Gravados() const
    {
        QStringList r;
        // Walks the subfolders and lists files without the folders themselves. The iterator
        // promises no order, hence the sort before returning.
        QDirIterator it(pasta.Caminho(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) r << QDir(pasta.Caminho()).relativeFilePath(it.next());
        r.sort();
        return r;
    }

    template <typename F>
    static QString Falha(F&& f)
    {
        // Runs f and turns the component's exception into its message. An empty result means
        // nothing was thrown; an exception of another type goes through and fails the test.
        try {
            f();
        } catch (const EDoxException& e) {
            return e.Mensagem();
        }
        return QString();
    }

    std::unique_ptr<TDoxMDFe> mdfe;
    QStringList Log;
    QList<int> Estados;
};

} // namespace mdfe_teste
