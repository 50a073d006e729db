/*
 * Implements the tools object held in the global Dox, covering thermal printing, certificate
 * reading and the NF service status. IniciaDox creates that object and then runs the two
 * registrations, so it has to come before any use of Dox. Printer calls pass straight to
 * DoxTermica, while the certificate methods each build a short-lived TDoxNFe of their own and keep
 * nothing between calls.
 */
#include "bridge/QuorDox.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxConsultas.h"
#include "bridge/QuorDoxNF.h"
#include "bridge/QuorDoxTermica.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "platform/PastaPrograma.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QString ClasseDoxTools = QStringLiteral("TDoxTools");
const QString CRLF = QStringLiteral("\r\n");

} // namespace

void LimpaDadosCert(TDadosCert& dados)
{
    dados = TDadosCert{};
}

void LimpaRetornoNF(TRetornoNF& retorno)
{
    // Whole-object assignment wipes whatever an earlier call left, so the fields set below start
    // from the same state each time.
    retorno = TRetornoNF{};
    retorno.Sucesso = false;
    retorno.Situacao = 3;
    retorno.cStat = 0;
}

std::shared_ptr<IDoxTools> NovoDoxTools()
{
    return NovaInstancia<IDoxTools, TDoxTools>();
}

void IniciaDox()
{
    // Releases the previous object before the new one is built; assignment alone would construct
    // the new one first.
    Dox.reset();
    Dox = std::make_shared<TDoxTools>();
    RegistraConsultasCadastro();
    RegistraPonteNF();
}

// ---------------------------------------------------------------- impressora térmica

void TDoxTools::ImprimeTermica(const QStringList& linhas)
{
    DoxTermica::ImprimeTermica(linhas);
}

void TDoxTools::ReimprimeUltimoCupom()
{
    DoxTermica::ReimprimeUltimoCupom();
}

void TDoxTools::AbreGaveta()
{
    DoxTermica::AbreGaveta();
}

QStringList TDoxTools::CarregaComboImpressoras()
{
    return DoxTermica::ListaImpressoras();
}

void TDoxTools::TestaImpressora()
{
    DoxTermica::TestaImpressora();
}

// ---------------------------------------------------------------- certificados

bool TDoxTools::LerCertificado(int tipo, const QString& arquivoPFX, const QString& senha, const QString& numeroSerie,
                               TDadosCert& dados)
{
    // Clearing first means a refused call never leaves the previous certificate's data behind. Use
    // dados only when the result is true, since an exception midway can leave it partly filled.
    LimpaDadosCert(dados);
    if (senha.trimmed().isEmpty()) {
        Tools->Aviso(Local(ClasseDoxTools, QStringLiteral("LerCertificado"), __LINE__),
                     QStringLiteral("Senha do certificado não informada!"));
        return false;
    }
    // Type 0 reads a PFX file and needs it on disk; any other type needs a serial number. These
    // refusals are silent, unlike the missing password.
    if (tipo != 0 && numeroSerie.trimmed().isEmpty()) return false;
    if (tipo == 0 && !QFileInfo(CaminhoPrograma(arquivoPFX)).isFile()) return false;

    try {
        TDoxNFe nfe;
        // Declared after nfe so that it is destroyed first, while the pointer it holds is still
        // valid, on exceptions too.
        TSoltaCertificadoDFe solta{&nfe};
        ConfiguraDFe(nfe, tipo, arquivoPFX, senha, numeroSerie);
        TDFeSSL& ssl = nfe.SSL();
        ssl.CarregarCertificado();
        dados.CNPJ = ssl.CertCNPJ();
        dados.RazaoSocial = ssl.CertRazaoSocial();
        dados.NumeroSerie = ssl.CertNumeroSerie();
        dados.Certificadora = ssl.CertCertificadora();
        dados.DataVenc = ssl.CertDataVenc();
        // A certificate that loads but yields no CNPJ counts as failure.
        return !dados.CNPJ.isEmpty();
    } catch (const std::exception&) {
        // Quem chamou (configurações, aviso de vencimento) redige a mensagem.
        return false;
    }
}

void TDoxTools::ListaCertificados(QStringList& itens, int& selecionado)
{
    itens.clear();
    // The blank entry keeps index 0 valid when nothing matches or the listing fails.
    itens << QString();
    selecionado = 0;
    try {
        PreparaRepositorioCertificados();
        TDoxNFe nfe;
        TConfiguracoes& c = nfe.Configuracoes();
        c.Geral().SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
        TDFeSSL& ssl = nfe.SSL();
        ssl.LerCertificadosStore();
        const QString configurado = Config->GetNFSerialWindows();
        TListaCertificados& lista = ssl.ListaCertificados();
        for (int i = 0; i < lista.Count(); ++i) {
            const TDadosCertificado* d = lista.Items(i);
            if (d->NumeroSerie().isEmpty()) continue;
            itens << d->RazaoSocial() + QStringLiteral(" | ") + d->NumeroSerie();
            // The index comes from the list size, not i, because of the blank entry and skipped
            // certificates: with one skipped, i = 1 and size 2 give index 1. On repeated serials
            // the last wins.
            if (d->NumeroSerie() == configurado) selecionado = int(itens.size()) - 1;
        }
    } catch (const std::exception& e) {
        Tools->Erro(QStringLiteral("Certificados do Windows"),
                    QStringLiteral("Não foi possível listar os certificados instalados.") + CRLF + TextoErro(e));
    }
}

// ---------------------------------------------------------------- status do serviço

bool TDoxTools::StatusServicoNF(int modelo, QString& texto)
{
    // The explicit reference return type matters: without it the lambda would return a copy of the
    // service object.
    return ConsultaStatusServico<TDoxNFe>(
        PastaSchemasNFe(Config->GetNFLocalSchemas()), QStringLiteral("NFe"), QString::number(modelo),
        [modelo](TDoxNFe& nfe) { ConfiguraNFe(nfe, modelo); },
        [](TDoxNFe& nfe) -> TNFeStatusServico& { return nfe.WebServices().NFeStatusServico(); }, texto);
}
