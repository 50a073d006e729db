/*
 * Gives the program its fiscal entry point: thermal printing, certificate reading and listing, and
 * the status query of the NF-e service. Printing calls are handed straight to DoxTermica, while
 * the certificate and status methods each create a TDoxNFe of their own, configure it and drop it
 * on return. IniciaDox has to run before the shared Dox object is used. Exceptions from the
 * certificate and status components are turned into a false result, a text or a dialog, so callers
 * must look at the result.
 */
#include "fiscal/bridge/QuorDox.h"

#include "app/QuorCore.h"
#include "app/QuorTypes.h"
#include "fiscal/bridge/QuorDoxConfigura.h"
#include "fiscal/bridge/QuorDoxConsultas.h"
#include "fiscal/bridge/QuorDoxNF.h"
#include "fiscal/bridge/QuorDoxTermica.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "platform/PastaPrograma.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QString ClasseDoxTools = QStringLiteral("TDoxTools");
const QString CRLF = QStringLiteral("\r\n");

// Solta o certificado do componente na saída da operação, aconteça o que acontecer.
struct TDescarregaCertificado {
    TDoxDFe& componente;
    ~TDescarregaCertificado()
    {
        // Destructors are noexcept by default, so an exception escaping here would end the
        // program.
        try {
            componente.SSL().DescarregarCertificado();
        } catch (...) {
        }
    }
};

} // namespace

void LimpaDadosCert(TDadosCert& dados)
{
    dados = TDadosCert{};
}

void LimpaRetornoNF(TRetornoNF& retorno)
{
    // The explicit values below are the starting state whatever defaults the struct has: not
    // successful, Situacao 3 and cStat 0.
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
    // The old reference is released before the new object is built, so if it was the last one, the
    // old destructor runs first.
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
    // Cleared before the checks, so an early return never leaves the data of a previously read
    // certificate in the caller's struct.
    LimpaDadosCert(dados);
    if (senha.trimmed().isEmpty()) {
        Tools->Aviso(Local(ClasseDoxTools, QStringLiteral("LerCertificado"), __LINE__),
                     QStringLiteral("Senha do certificado não informada!"));
        return false;
    }
    // Type 0 reads a PFX file and needs it to exist; the other types find the certificate by
    // serial number and need one. Unlike the missing password, these cases return false without a
    // notice.
    if (tipo != 0 && numeroSerie.trimmed().isEmpty()) return false;
    if (tipo == 0 && !QFileInfo(CaminhoPrograma(arquivoPFX)).isFile()) return false;

    try {
        TDoxNFe nfe;
        // Declared after nfe, so it is destroyed first and the component still exists when the
        // certificate is unloaded, on normal return as well as on an exception.
        TDescarregaCertificado descarrega{nfe};
        ConfiguraDFe(nfe, tipo, arquivoPFX, senha, numeroSerie);
        TDFeSSL& ssl = nfe.SSL();
        ssl.CarregarCertificado();
        dados.CNPJ = ssl.CertCNPJ();
        dados.RazaoSocial = ssl.CertRazaoSocial();
        dados.NumeroSerie = ssl.CertNumeroSerie();
        dados.Certificadora = ssl.CertCertificadora();
        dados.DataVenc = ssl.CertDataVenc();
        // A certificate without a CNPJ counts as a failure even though the other fields may be
        // filled, so dados is meaningful only when the result is true.
        return !dados.CNPJ.isEmpty();
    } catch (const std::exception&) {
        // Quem chamou (configurações, aviso de vencimento) redige a mensagem.
        return false;
    }
}

void TDoxTools::ListaCertificados(QStringList& itens, int& selecionado)
{
    itens.clear();
    // Entry 0 is blank and stands for no certificate chosen; it stays selected when the configured
    // serial is not in the store.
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
            // The index comes from the list being built, not from i, because of the blank entry
            // and the skipped ones. With three certificates, the second without a serial and the
            // third configured, itens has 3 entries at this point and selecionado becomes 2.
            if (d->NumeroSerie() == configurado) selecionado = int(itens.size()) - 1;
        }
    } catch (const std::exception& e) {
        // The list stays usable after an error: it keeps the blank entry and whatever was added
        // before the failure.
        Tools->Erro(QStringLiteral("Certificados do Windows"),
                    QStringLiteral("Não foi possível listar os certificados instalados.") + CRLF + TextoErro(e));
    }
}

// ---------------------------------------------------------------- status do serviço

bool TDoxTools::StatusServicoNF(int modelo, QString& texto)
{
    texto.clear();
    // The state and the schema folder are checked before any component is created, so a setup
    // problem gets its own text instead of a communication error.
    if (Config->GetUF().trimmed().isEmpty()) {
        texto = QStringLiteral("A UF da empresa não está preenchida em Configurações.");
        return false;
    }
    const QString pasta = PastaSchemasNFe(Config->GetNFLocalSchemas());
    if (!ExisteSchema(pasta)) {
        texto = QStringList{QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em:"), pasta,
                            QStringLiteral("Copie a pasta Schemas\\NFe do Dox e confira o caminho em Configurações > "
                                           "Fiscal.")}
                    .join(CRLF);
        return false;
    }
    try {
        TDoxNFe nfe;
        TDescarregaCertificado descarrega{nfe};
        ConfiguraNFe(nfe, modelo);
        TNFeStatusServico& s = nfe.WebServices().NFeStatusServico();
        s.Executar();
        // Only 107 gives true. Any other answer returns false but still fills texto with the full
        // reply, so false does not by itself mean that the service was unreachable.
        const bool ok = s.cStat == 107;
        QStringList linhas{
            QStringLiteral("cStat %1 - %2").arg(s.cStat).arg(s.xMotivo),
            QStringLiteral("Ambiente: ") + (s.tpAmb == TDoxTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO")
                                                                                     : QStringLiteral("HOMOLOGAÇÃO")),
            QStringLiteral("UF: ") + Config->GetUF() + QStringLiteral("   Modelo: ") + QString::number(modelo),
            QStringLiteral("Versão do aplicativo: ") + s.verAplic,
            QStringLiteral("Tempo médio de resposta: ") + QString::number(s.TMed) + QStringLiteral("s")};
        // The expected return time and the note are optional in the reply and get a line only when
        // present.
        if (s.dhRetorno.isValid())
            linhas << QStringLiteral("Previsão de retorno: ") +
                          QLocale(QLocale::Portuguese, QLocale::Brazil)
                              .toString(s.dhRetorno, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!s.xObs.trimmed().isEmpty()) linhas << QStringLiteral("Observação: ") + s.xObs;
        texto = linhas.join(CRLF);
        return ok;
    } catch (const std::exception& e) {
        // Configuration and certificate errors raised inside the try also end here, so the line
        // with the exception text tells the actual cause.
        texto = QStringLiteral("Não foi possível falar com a SEFAZ.") + CRLF + TextoErro(e);
        return false;
    }
}
