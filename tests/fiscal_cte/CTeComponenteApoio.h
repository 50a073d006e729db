/*
 * Gives the CT-e tests a configured component that is rebuilt for each test, signs with a test
 * certificate and writes into a temporary folder. SetUp must finish before anything uses comp; a
 * test then loads documents with Carregar, acts on comp and reads the outcome through Falha,
 * Gravados, Log and Estados, the last two being filled by callbacks while the component works. A
 * test that needs service addresses calls Apontar first, which replaces the service table with
 * routes on a local fake server. The free functions build the schema path and canned replies.
 */
#pragma once
// Componente do CT-e pronto para os testes: certificado A1 de teste, schemas
// oficiais, pastas de gravação temporárias e, quando pedido, uma
// autorizadora falsa em 127.0.0.1 (HTTPS com certificado de cliente) na
// tabela de serviços.
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/DoxCTeDACTEClass.h"
#include "fiscal/cte/DoxCTeWebServices.h"
#include "fiscal/cte/pcteEventoCTe.h"
#include "tests/fiscal_cte/CTeApoioTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>
#include <memory>

namespace cte_teste {

using namespace cte;

// The final slash matters, because callers append a schema file name straight to the result, as
// the tests do with cteModalRodoviario_v4.00.xsd.
inline QString PastaSchemasCTe()
{
    return PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400/");
}

// Resposta SOAP com o conteúdo no elemento de resultado dado.
inline QByteArray SoapCTe(const QString& resultado, const QString& conteudo)
{
    // conteudo goes in without escaping, so it must already be well-formed XML, and resultado must
    // be a valid element name because it forms both the opening and the closing tag.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><")
        + resultado + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/x\">") + conteudo
        + QStringLiteral("</") + resultado + QStringLiteral("></soap:Body></soap:Envelope>"))
        .toUtf8();
}

inline TRespostaHttps Resposta(const QByteArray& corpo)
{
    TRespostaHttps r;
    r.Corpo = corpo;
    return r;
}

class ComponenteCTeTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the shared certificates are not available, this fatal assertion ends SetUp before
        // comp exists, and GoogleTest then skips the test body, so no test runs with a null comp.
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
        comp = std::make_unique<TDoxCTe>();
        TConfiguracoesCTe& c = comp->Configuracoes();
        c.Arquivos().SetPathSalvar(pasta.Arquivo(QStringLiteral("docs")) + QLatin1Char('/'));
        c.Arquivos().SetPathCTe(pasta.Arquivo(QStringLiteral("cte")));
        c.Arquivos().SetPathEvento(pasta.Arquivo(QStringLiteral("eventos")));
        c.Arquivos().SetPathInu(pasta.Arquivo(QStringLiteral("inu")));
        c.Arquivos().SetPathSchemas(PastaSchemasCTe());
        c.WebServices().SetUF(QStringLiteral("SP"));
        c.WebServices().SetAmbiente(TDoxTipoAmbiente::taHomologacao);
        c.WebServices().SetTimeOut(5000);
        c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        c.Certificados().SetArquivoPFX(certs.PFXEmpresa);
        c.Certificados().SetSenha(certs.Senha);
        comp->SSL().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        comp->SSL().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        // The handler only records the line; handing tratado back as false tells the component
        // that the line was not dealt with here.
        comp->OnGerarLog = [this](const QString& linha, bool& tratado) {
            Log << linha;
            tratado = false;
        };
        comp->OnStatusChange = [this] { Estados << comp->Status(); };
    }

    // Tabela de serviços com a autorizadora falsa em todas as rotas (SP usa
    // as suas seções; SVC-RS, AN e MT apontam para as mesmas rotas).
    void Apontar(const TServidorHttpsFalso& sefaz)
    {
        // Each of the seven sections gets a header, twelve services in two versions and two
        // entries outside the version loop: 1 + 2 x 12 + 2 = 27 lines, 189 in all. The
        // two-argument arg fills %1 and %2 in a single pass, so text inside the address is not
        // taken for a placeholder.
        const QString u = sefaz.Url(QStringLiteral("/ws/"));
        QStringList linhas;
        for (const char* secao :
            {"CTe_SP_H", "CTe_SVC-RS_H", "CTeOS_SP_H", "GTVe_SP_H", "CTeSimp_SP_H", "CTe_AN_H", "CTe_MT_H"}) {
            linhas << QStringLiteral("[%1]").arg(QLatin1String(secao));
            for (const char* versao : {"3.00", "4.00"}) {
                const QString v = QLatin1String(versao);
                linhas << QStringLiteral("CTeStatusServico_%1=%2status").arg(v, u)
                       << QStringLiteral("CTeRecepcao_%1=%2lote").arg(v, u)
                       << QStringLiteral("CTeRecepcaoSinc_%1=%2recepcao").arg(v, u)
                       << QStringLiteral("CTeRecepcaoOS_%1=%2recepcaoos").arg(v, u)
                       << QStringLiteral("CTeRecepcaoGTVe_%1=%2recepcaogtve").arg(v, u)
                       << QStringLiteral("CTeRecepcaoSimp_%1=%2recepcaosimp").arg(v, u)
                       << QStringLiteral("CTeRetRecepcao_%1=%2retrecepcao").arg(v, u)
                       << QStringLiteral("CTeConsultaProtocolo_%1=%2consulta").arg(v, u)
                       << QStringLiteral("RecepcaoEvento_%1=%2evento").arg(v, u)
                       << QStringLiteral("RecepcaoEventoAN_%1=%2eventoan").arg(v, u)
                       << QStringLiteral("CTeInutilizacao_%1=%2inutilizacao").arg(v, u)
                       << QStringLiteral("CTeConsultaCadastro_%1=%2cadastro").arg(v, u);
            }
            linhas << QStringLiteral("CTeDistribuicaoDFe_1.00=%1dist").arg(u)
                   << QStringLiteral("URL-QRCode=https://qr.teste/cte/qrCode");
        }
        // The table is set first and read afterwards; a test that edits the parameters has to
        // repeat both calls in this order.
        comp->Configuracoes().WebServices().SetParams(linhas);
        comp->LerParamsIni(false);
    }

    // Um CT-e rodoviário completo carregado no componente.
    Conhecimento& Carregar(double versao = 4.00)
    {
        // Each call appends one more item and returns a reference into the component's list, so a
        // test that wants a single document in a loop must clear the list first.
        Conhecimento& c = comp->Conhecimentos().Add();
        ApoioCTe::MontarCTeRodo(c.CTe, versao);
        return c;
    }

    // Arquivos gravados (caminhos relativos à pasta do teste), ordenados.
    QStringList Gravados() const
    {
        QStringList r;
        QDirIterator it(pasta.Caminho(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) r << QDir(pasta.Caminho()).relativeFilePath(it.next());
        // Directory iteration promises no order, so sorting is what makes the list comparable
        // between runs.
        r.sort();
        return r;
    }

    // Runs f and turns the outcome into text: the message of an EDoxException, or an empty string
    // when nothing was thrown. Other exception types pass through and make GoogleTest fail the
    // test.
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

    // Declared before comp and so destroyed after it, which keeps the folder in place for as long
    // as the component exists.
    TPastaTemporaria pasta;
    std::unique_ptr<TDoxCTe> comp;
    QStringList Log;
    QList<int> Estados;
};

} // namespace cte_teste
