#include "bridge/QuorDoxNF.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxDadosNF.h"
#include "bridge/QuorDoxPreencheNF.h"
#include "bridge/QuorDoxValidaNF.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/DoxNFeWebServicesApoio.h"
#include "fiscal/nfe/pcnRetConsSitNFe.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/EstadosBR.h"
#include "platform/ArquivoPrivado.h"
#include "fiscal/nfe/pcnNFe.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/model.nf_substituicao.h"
#include "data/QuorConfigPapel.h"
#include "issuing/nfe/model.nf_comum.h"

#include <QDeadlineTimer>

#include <openssl/rand.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

const QString NFOcupada = QStringLiteral("A NF já está sendo transmitida em outra estação, ou não está mais em "
                                        "rascunho/rejeitada.");
const QString SemRespostaNemConsulta =
    QStringLiteral("A SEFAZ não respondeu ao envio nem à consulta da chave: a nota pode ter sido autorizada. Ela "
                   "NÃO foi enviada de novo — consulte a NF antes de transmitir outra vez. ");

const QString NaoSaiuDaMaquina =
    QStringLiteral("A NF NÃO foi enviada à SEFAZ: nada saiu desta máquina. ");
const QString EnviadaSemResposta =
    QStringLiteral("A NF foi enviada e a resposta da SEFAZ não chegou: consultando a chave na SEFAZ...");
const QString AguardandoTransmissao =
    QStringLiteral("NFC-e emitida em CONTINGÊNCIA (sem comunicação com a SEFAZ): o DANFCe vale para o consumidor e "
                   "a nota aguarda a transmissão, que o programa faz sozinho quando a comunicação voltar.");
// Justificativa da entrada em contingência (a SEFAZ pede de 15 a 256 caracteres).
const QString JustificativaContingencia = QStringLiteral("Sem comunicacao com a SEFAZ no momento da venda");
const QString NFAlterada =
    QStringLiteral("A NF foi alterada (em outra estação ou tela) depois de montada para o envio: NADA foi enviado à "
                   "SEFAZ. Confira a nota e transmita de novo.");
const QString SemDesfechoNoPrazo =
    QStringLiteral("A SEFAZ não deu o desfecho da NFC-e no prazo do caixa: ela pode ter sido autorizada. Ela NÃO "
                   "foi enviada de novo — o programa a consulta depois. ");
const QString NFEmTransmissao =
    QStringLiteral("A nota nº %1 está sendo enviada agora; tente em instantes. Nada foi enviado nem alterado agora.\r\n\r\n"
                   "Um envio dela começou e não terminou: em outra estação ou no envio em segundo plano, que a "
                   "enviam agora, ou nesta estação, se o programa parou no meio do envio. A partir das %2, Transmitir "
                   "a retoma: consulta a SEFAZ e, se ela não tiver a nota, manda de novo o MESMO documento assinado.");
// A posse é deste mesmo programa: o envio em segundo plano dele a manda agora.
const QString NFEnviadaPorEstePrograma =
    QStringLiteral("A nota nº %1 está sendo enviada agora por este programa, no envio em segundo plano: aguarde a "
                   "resposta da SEFAZ, que fica gravada na nota (a situação dela mostra o desfecho). Nada foi enviado "
                   "nem alterado agora.");
// A posse é desta mesma instalação, num outro programa aberto (vivo).
const QString NFComOutroProgramaDaEstacao =
    QStringLiteral("A nota nº %1 está sendo enviada por outro programa aberto nesta estação desde %2 (a conexão dele "
                   "com o banco está viva); se ele parou sem o servidor do banco ver (computador desligado ou sem "
                   "rede), fica livre às %3. Nada foi enviado nem alterado agora.\r\n\r\nA partir das %3, Transmitir a "
                   "retoma: consulta a SEFAZ e, se ela não tiver a nota, manda de novo o MESMO documento assinado.");
const QString NFComOutraEstacao =
    QStringLiteral("A nota nº %1 está com a estação %2 desde %3 (a conexão dela com o banco está viva); se ela parou "
                   "sem o servidor do banco ver (computador desligado ou sem rede), fica livre às %4. Nada foi "
                   "enviado nem alterado agora.\r\n\r\nA partir das %4, Transmitir a retoma: consulta a SEFAZ e, se ela não "
                   "tiver a nota, manda de novo o MESMO documento assinado.");
const QString PendenteDeAntes =
    QStringLiteral("Esta NF foi enviada antes e ficou sem resposta: consultando a chave na SEFAZ...");

// Espera da retaguarda por chamada à SEFAZ; no caixa, cada chamada tem o que
// resta do prazo da troca.
constexpr int TempoChamadaMs = 30000;
// Abaixo disto não vale começar uma chamada: ela esgotaria sem resposta.
constexpr qint64 ChamadaMinimaMs = 500;

// Dá à próxima chamada do componente o tempo que resta do prazo (a metade:
// o transporte deixa uma resposta lenta durar até o dobro do tempo sem
// bytes); false quando não cabe mais nenhuma. Sem prazo, nada muda.
bool CabeNoPrazo(TDoxNFe& nfe, const QDeadlineTimer* prazo)
{
    if (!prazo) return true;
    const qint64 resta = prazo->remainingTime();
    if (resta < ChamadaMinimaMs) return false;
    nfe.Configuracoes().WebServices().SetTimeOut(int(std::min<qint64>(TempoChamadaMs, resta / 2)));
    return true;
}

bool SemResposta(int cStat)
{
    return cStat == 0 || cStat == 108 || cStat == 109;
}

// A SEFAZ recusou o pedido, e não o documento: a resposta do lote sem o
// processamento da nota (consumo indevido, certificado do transmissor,
// ambiente errado...). A recusa da nota vem no protocolo dela, num lote
// processado (104). O documento não foi examinado, e os bytes dele continuam
// valendo.
bool RecusaDoPedido(TDoxNFe& nfe, const TRetornoNF& r)
{
    if (r.Sucesso || r.cStat <= 0 || SemResposta(r.cStat)) return false;
    const int lote = nfe.WebServices().NFeRecepcao().RetornoSincrono().cStat;
    return lote == r.cStat && lote != 103 && lote != 104 && lote != 105;
}

// Recusas pela hora de emissão atrasada (a NFC-e de mais de 5 minutos, a
// NF-e de mais de 30 dias): a resposta final para aqueles bytes. O mesmo
// número vai de novo assinado com a hora de agora.
bool RecusaPorAtraso(int cStat)
{
    return cStat == 704 || cStat == 228;
}

// O texto que o componente tem da nota (o assinado, quando há).
QString TextoDaNota(NotaFiscal& nota)
{
    return nota.XMLVigente();
}

// Desfecho de uma versão pela resposta final da transmissão.
int ResultadoDoEnvio(const TRetornoNF& r)
{
    if (r.Sucesso) return reAutorizado;
    if (r.Situacao == 5) return reDenegado;
    return reRecusado;
}

// O controlador de NF chega à ponte por aqui.
class TPonteNF final : public IPonteNF {
public:
    bool TransmiteNF(int id, TRetornoNF& retorno) override { return TDoxTools().TransmiteNF(id, retorno); }
    std::shared_ptr<TDadosNF> LeNFParaTransmitir(TQuorDB& db, int id) override
    {
        try {
            auto dados = std::make_shared<TDadosNF>();
            LeDadosNFNovaNaTransacao(db, id, *dados);
            if (dados->NF && dados->NF->GetID() == id) return dados;
        } catch (const std::exception& e) {
            // A transmissão lê a nota de novo (e diz o erro, se ele voltar); a
            // gravação de quem chama segue: a transação dela é de quem a
            // emprestou, e a leitura que falhou não a desfaz.
            db.GravaLog(QStringLiteral("LeNFParaTransmitir"), TextoErro(e));
        }
        return nullptr;
    }
    std::optional<bool> EnvioPendenteNaLeitura(const TDadosNF& dados) override
    {
        return dados.Envios.Algum() || dados.Registrada.ID > 0;
    }
    bool RegistraEnvioNaTransacao(TQuorDB& db, TDadosNF& dados) override
    {
        return TDoxTools().RegistraNFNaTransacao(db, dados);
    }
    bool TransmiteNFLida(int id, std::shared_ptr<TDadosNF> dados, TRetornoNF& retorno) override
    {
        return TDoxTools().TransmiteNFLida(id, std::move(dados), retorno);
    }
    bool TransmiteNFNoPrazo(int id, std::shared_ptr<TDadosNF> dados, int prazoMs, TRetornoNF& retorno) override
    {
        return TDoxTools().TransmiteNFNoPrazo(id, std::move(dados), prazoMs, retorno);
    }
    bool CancelaSubstituicaoNF(int id, const QString& chaveSubstituta, const QString& justificativa,
                               QString& mensagem) override
    {
        return TDoxTools().CancelaSubstituicaoNF(id, chaveSubstituta, justificativa, mensagem);
    }
    bool EmiteContingenciaNF(int id, TRetornoNF& retorno) override
    {
        return TDoxTools().EmiteContingenciaNF(id, retorno);
    }
    bool ImprimeNF(int id, int formato, QString& mensagem) override
    {
        return TDoxTools().ImprimeNF(id, formato, mensagem);
    }
    bool ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem) override
    {
        return TDoxTools().ConsultaNF(id, retorno, mensagem);
    }
    bool ExportaNF(int id, const QString& pasta, QString& mensagem) override
    {
        return TDoxTools().ExportaNF(id, pasta, mensagem);
    }
    bool CancelaNF(int id, const QString& justificativa, QString& mensagem) override
    {
        return TDoxTools().CancelaNF(id, justificativa, mensagem);
    }
    bool InutilizaNF(int id, const QString& justificativa, QString& mensagem) override
    {
        return TDoxTools().InutilizaNF(id, justificativa, mensagem);
    }
    bool InutilizaNumeracaoNF(int modelo, const QString& serie, int inicio, int fim, const QString& justificativa,
                              QString& mensagem) override
    {
        return TDoxTools().InutilizaNumeracaoNF(modelo, serie, inicio, fim, justificativa, mensagem);
    }
    bool CartaCorrecaoNF(int id, const QString& texto, QString& mensagem) override
    {
        return TDoxTools().CartaCorrecaoNF(id, texto, mensagem);
    }
    bool ImprimeEventoNF(int id, int idEvento, int tipo, QString& mensagem) override
    {
        return TDoxTools().ImprimeEventoNF(id, idEvento, tipo, mensagem);
    }
    bool ExportaEventoNF(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override
    {
        return TDoxTools().ExportaEventoNF(id, idEvento, tipo, pasta, mensagem);
    }
    bool GeraChaveNF(int modelo, int serie, int numero, const QDate& mesAno, QString& chave,
                     QString& mensagem) override
    {
        return TDoxTools().GeraChaveNF(modelo, serie, numero, mesAno, chave, mensagem);
    }
    bool EnviaEmailNF(int id, const QString& endereco, QString& mensagem) override
    {
        return TDoxTools().EnviaEmailNF(id, endereco, mensagem);
    }
    bool EnviaEmail(const QString& para, const QString& segundo, const QString& assunto, const QStringList& corpo,
                    const QStringList& anexos, QString& mensagem) override
    {
        return TDoxTools().EnviaEmail(para, segundo, assunto, &corpo, anexos, mensagem);
    }
};

} // namespace

namespace {

// A causa de uma falha de comunicação com a SEFAZ, em palavras do usuário,
// pelo código interno do transporte (o dos soquetes ou o do libcurl).
QString CausaFalhaComunicacao(int codigo)
{
    switch (codigo) {
    case 10060: // tempo esgotado
        return QStringLiteral("a SEFAZ não respondeu dentro do tempo de espera. Confira a conexão com a internet.");
    case 10061: // conexão recusada
        return QStringLiteral("o servidor da SEFAZ recusou a conexão (serviço fora do ar ou bloqueado na rede). "
                              "Tente de novo em alguns minutos.");
    case 11001: // nome não resolvido
        return QStringLiteral("o endereço do servidor da SEFAZ não foi encontrado. Confira a conexão com a "
                              "internet.");
    case 10053: // abortada
        return QStringLiteral("a comunicação com a SEFAZ foi interrompida antes do fim.");
    case 52: // o servidor fechou a conexão sem responder
        return QStringLiteral("a SEFAZ fechou a conexão sem responder.");
    case 55: // falha ao enviar
    case 56: // falha ao receber
        return QStringLiteral("a conexão com a SEFAZ caiu no meio da troca. Confira a conexão com a internet.");
    case 35: // canal seguro
        return QStringLiteral("a conexão segura com a SEFAZ não pôde ser aberta. Confira a data e a hora do "
                              "computador e o certificado digital em Configurações > Fiscal.");
    case 60: // certificado do servidor
        return QStringLiteral("o certificado do servidor da SEFAZ não foi reconhecido como confiável. Confira a "
                              "data e a hora do computador.");
    case 58: // certificado do cliente
        return QStringLiteral("o certificado digital da empresa não pôde ser usado na conexão. Confira o "
                              "certificado e a senha em Configurações > Fiscal.");
    case 77: // autoridades certificadoras
        return QStringLiteral("a lista de autoridades certificadoras do programa não pôde ser lida. Avise o "
                              "suporte.");
    case 23: // resposta grande demais
        return QStringLiteral("a resposta do servidor veio maior que o permitido.");
    default:
        return QStringLiteral("a comunicação com a SEFAZ falhou. Confira a conexão com a internet.");
    }
}

} // namespace

QString TextoNFSendoEnviada(int idNF)
{
    TPosseNF posse;
    const bool lida = LePosseNF(idNF, posse);
    // A posse deste mesmo processo, com outra operação viva dele (o envio em
    // segundo plano) com a nota agora: o desfecho vem dela. (Sem operação
    // viva, a posse sobrou de uma que não a soltou e vence pelo prazo.)
    if (lida && posse.DesteProcesso && NFTomadaPorOutraOperacaoNesteProcesso(idNF))
        return NFEnviadaPorEstePrograma.arg(posse.NNF);
    if (lida && !posse.Estacao.isEmpty() && !posse.DesteProcesso) {
        // Outra estação, ou outro programa desta: se ele parou (uma queda,
        // outra máquina desligada), daqui não há como saber; a posse vence
        // pelo prazo, contado da última tentativa.
        const QDateTime agora = QDateTime::currentDateTime();
        const QDateTime desde = agora.addSecs(-posse.SegundosDesde);
        QDateTime livre = desde.addSecs(PrazoPosseContingenciaSegundos);
        // A hora mostrada não pode chegar antes da posse vencer.
        if (livre.time().second() > 0 || livre.time().msec() > 0)
            livre = livre.addSecs(60 - livre.time().second());
        const QString hora = livre.toString(QStringLiteral("HH:mm"));
        if (posse.DestaEstacao)
            return NFComOutroProgramaDaEstacao.arg(posse.NNF).arg(desde.toString(QStringLiteral("HH:mm")), hora);
        return NFComOutraEstacao.arg(posse.NNF)
            .arg(posse.NomeEstacao, desde.toString(QStringLiteral("HH:mm")), hora);
    }
    // Sem a posse à vista (a nota já não está em "transmitindo", ou a versão
    // aberta não diz quem a tem): o número vem da própria nota.
    int numero = posse.NNF;
    if (numero <= 0) {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(idNF, nf);
        if (nf && nf->GetID() == idNF) numero = nf->GetNNF();
    }
    return NFEmTransmissao.arg(numero).arg(
        HoraDaRetomada(SegundosParaRetomarNF(idNF, PrazoPosseContingenciaSegundos)));
}

QString TextoExcecaoNF(const std::exception& e)
{
    // Falha do transporte: o texto técnico (códigos, endereço, mensagem da
    // biblioteca) fica no Erros.log; o usuário lê a causa e o que fazer.
    if (const auto* c = dynamic_cast<const EDoxDFeExceptionComunicacao*>(&e)) {
        RegistraErrosLog(QStringLiteral("Comunicação com a SEFAZ"), c->Mensagem());
        return CausaFalhaComunicacao(c->CodigoInterno()) +
               QStringLiteral(" Os detalhes técnicos ficaram no arquivo Erros.log.");
    }
    if (const auto* d = dynamic_cast<const EDoxException*>(&e)) return d->Mensagem();
    return TextoErro(e);
}

std::shared_ptr<INF> CarregaNF(int id, QString& mensagem)
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    if (nf && nf->GetID() != 0) return nf;
    mensagem = QStringLiteral("NF não encontrada.");
    return nullptr;
}

std::unique_ptr<TDoxNFe> NovoComponenteNF(int modelo, const QString* csrt)
{
    auto nfe = std::make_unique<TDoxNFe>();
    ConfiguraNFe(*nfe, modelo, csrt);
    nfe->Configuracoes().Arquivos().SetSalvar(false);
    nfe->Configuracoes().Arquivos().SetSalvarEvento(false);
    return nfe;
}

void RegistraPonteNF()
{
    DefinePonteNF(std::make_shared<TPonteNF>());
}

void LeRetornoNF(TDoxNFe& nfe, TRetornoNF& retorno)
{
    if (nfe.NotasFiscais().Count() == 0) return;
    NotaFiscal& nota = nfe.NotasFiscais().Items(0);
    const TProcDFe& prot = nota.NFe().procNFe;
    retorno.cStat = prot.cStat;
    retorno.xMotivo = prot.xMotivo;
    retorno.nProt = prot.nProt;
    retorno.DataAutorizacao = prot.dhRecbto;
    retorno.Chave = TDoxTools().ExtraiChave(nota.NFe().infNFe.ID);
    retorno.XML = nota.XMLVigente();
    if (retorno.cStat == 0) {
        const TNFeRecepcao& lote = nfe.WebServices().NFeRecepcao();
        retorno.cStat = lote.cStat;
        retorno.xMotivo = lote.xMotivo;
    }
    if (retorno.cStat == 120 && !prot.xMsg.trimmed().isEmpty())
        retorno.xMotivo = QStringLiteral("%1 — alerta %2: %3").arg(retorno.xMotivo).arg(prot.cMsg).arg(prot.xMsg.trimmed());
}

void FalhaTransmissaoNF(TDoxNFe* nfe, const std::exception& e, TRetornoNF& retorno)
{
    retorno.Sucesso = false;
    retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
    retorno.Chave.clear();
    retorno.nProt.clear();
    retorno.cStat = 0;
    retorno.xMotivo = QStringLiteral("Falha na transmissão: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
    if (!nfe) return;
    const TNFeRecepcao& lote = nfe->WebServices().NFeRecepcao();
    if (lote.cStat > 0) {
        retorno.cStat = lote.cStat;
        retorno.xMotivo = lote.xMotivo;
    } else if (nfe->WebServices().NFeRetRecepcao().cStat > 0) {
        retorno.cStat = nfe->WebServices().NFeRetRecepcao().cStat;
        retorno.xMotivo = nfe->WebServices().NFeRetRecepcao().xMotivo;
    }
    if (nfe->NotasFiscais().Count() > 0) {
        NotaFiscal& nota = nfe->NotasFiscais().Items(0);
        retorno.Chave = TDoxTools().ExtraiChave(nota.NFe().infNFe.ID);
        retorno.XML = nota.XMLVigente();
    }
}

QString MontaNFeProc(const QString& nfeAssinada, const QString& protNFe)
{
    TProcDFe proc(QStringLiteral("4.00"), ApoioWSNFe::NAME_SPACE, QStringLiteral("nfeProc"), QStringLiteral("NFe"));
    proc.XmlDFe = ApoioWSNFe::SemDeclaracao(nfeAssinada);
    proc.XmlProt = protNFe;
    return ConverteXMLtoUTF8(proc.GerarXML());
}

int CodigoNumericoSorteado(int numero)
{
    return GeraCodigoNumericoAleatorio(numero);
}

void ConfirmaPorConsultaNF(TDoxNFe* nfe, TRetornoNF& retorno, int idNF)
{
    if (!nfe || retorno.Chave.trimmed().isEmpty()) return;
    const QString chave = TDoxTools().ExtraiChave(retorno.Chave);
    TNFeConsulta& c = nfe->WebServices().NFeConsulta();
    auto outroConteudo = [&] {
        // Fica rejeitada (editável) sem o cStat de autorização, que não é desta nota.
        retorno.cStat = 0;
        retorno.xMotivo = QStringLiteral("A SEFAZ tem esta chave autorizada (cStat %1, protocolo %2), mas com "
                                         "conteúdo diferente do enviado agora. A nota não foi marcada como "
                                         "autorizada: consulte a NF para recuperar o XML autorizado.")
                              .arg(c.cStat)
                              .arg(c.Protocolo.isEmpty() ? c.protNFe().nProt : c.Protocolo);
        retorno.Situacao = 3;
        retorno.Sucesso = false;
    };
    AtualizaStatus(QStringLiteral("Confirmando a situação da nota na SEFAZ..."));
    try {
        c.Clear();
        c.SetNFeChave(chave);
        c.ExtrairEventos = false;
        c.Executar();
    } catch (const std::exception&) {
        // O motor recusa o protocolo de um digest diferente do da nota
        // carregada; a resposta lida continua valendo para a conferência abaixo.
    }
    if (!TDoxNFe::CstatConfirmada(c.cStat)) return;
    // Só um documento que esta NF mandou (mesmo digest) é adotado: a nota
    // carregada agora ou uma das versões guardadas com a mesma chave.
    const QString digestSefaz = c.protNFe().digVal.trimmed();
    if (digestSefaz.isEmpty()) {
        outroConteudo();
        return;
    }
    QString xml;
    for (int i = 0; i < nfe->NotasFiscais().Count(); ++i) {
        NotaFiscal& nota = nfe->NotasFiscais().Items(i);
        if (nota.NumID() != chave || nota.NFe().signature.DigestValue.trimmed() != digestSefaz) continue;
        const QString texto = TextoDaNota(nota);
        if (texto.contains(QStringLiteral("<nfeProc"))) xml = texto;
    }
    TEnvioNF envio;
    const bool guardada = idNF > 0 && NovoNFEnvioModel()->porChave(idNF, chave, digestSefaz, envio);
    if (xml.isEmpty() && guardada) {
        try {
            xml = MontaNFeProc(envio.XML, c.Retorno().XMLprotNFe);
        } catch (const std::exception&) {
            xml.clear();
        }
    }
    if (xml.isEmpty()) {
        outroConteudo();
        return;
    }
    retorno.Chave = chave;
    retorno.cStat = c.cStat;
    retorno.xMotivo = c.xMotivo;
    retorno.nProt = c.Protocolo;
    retorno.DataAutorizacao = c.dhRecbto.isValid() ? c.dhRecbto : NFComum::AgoraNaUFDaEmpresa();
    retorno.XML = xml;
    retorno.TalvezAutorizada = false;
    retorno.Situacao = SituacaoPorCStat(retorno.cStat);
    retorno.Sucesso = retorno.Situacao == 2;
    if (guardada && retorno.Sucesso)
        NovoNFEnvioModel()->gravaResultado(envio.ID, reAutorizado, retorno.cStat, retorno.xMotivo, retorno.nProt);
}

void ConfirmaPorConsultaNF(TDoxNFe* nfe, TRetornoNF& retorno)
{
    ConfirmaPorConsultaNF(nfe, retorno, 0);
}

namespace {

// Manda a versão guardada e já carregada no componente (o texto assinado,
// sem gerar nem assinar de novo) e chega ao desfecho dela: resposta, ou a
// consulta da chave quando a resposta se perdeu. O desfecho fica gravado na
// versão; sem desfecho, ela continua "enviando" e a próxima ação na NF
// começa pela consulta. Com adiado, o desfecho da resposta (o caminho comum)
// volta ali em vez de gravado, para quem chama gravá-lo junto com o retorno
// na NF.
void EnviaVersaoGuardada(TDoxNFe& nfe, const TEnvioNF& envio, TRetornoNF& retorno,
                         TDesfechoEnvioNF* adiado = nullptr, const QDeadlineTimer* prazo = nullptr)
{
    auto envios = NovoNFEnvioModel();
    const QString lote = QString::number(envio.IDNF);
    bool naoSaiu = false;
    // O prazo da troca acabou com o documento já enviado e sem desfecho.
    bool esgotado = false;
    bool tentou = false;
    for (int tentativa = 1; tentativa <= 2; ++tentativa) {
        AtualizaStatus(tentativa == 1 ? QStringLiteral("Transmitindo para a SEFAZ...")
                                      : QStringLiteral("Sem resposta. Tentativa %1 de %2...").arg(2).arg(2));
        naoSaiu = false;
        if (!CabeNoPrazo(nfe, prazo)) {
            esgotado = true;
            break;
        }
        tentou = true;
        try {
            nfe.EnviarAssinadas(lote, true, false);
            LeRetornoNF(nfe, retorno);
        } catch (const EDoxDFeExceptionNaoEnviado& e) {
            FalhaTransmissaoNF(&nfe, e, retorno);
            naoSaiu = true;
        } catch (const std::exception& e) {
            FalhaTransmissaoNF(&nfe, e, retorno);
        }
        retorno.Chave = envio.Chave;
        // Nada saiu nesta tentativa, e a anterior (108/109, ou 217 na
        // consulta) também não deixou a nota na SEFAZ.
        if (naoSaiu) break;
        if (!SemResposta(retorno.cStat) || tentativa == 2) break;
        // Resposta perdida no caminho: a SEFAZ pode ter guardado a nota;
        // pergunta antes de mandar de novo.
        if (retorno.cStat == 0) {
            AtualizaStatus(EnviadaSemResposta);
            if (!CabeNoPrazo(nfe, prazo)) {
                esgotado = true;
                break;
            }
            TRetornoNF consulta = retorno;
            ConfirmaPorConsultaNF(&nfe, consulta, envio.IDNF);
            if (consulta.Sucesso || consulta.cStat != 0) {
                retorno = consulta;
                break;
            }
            // A consulta também ficou sem resposta: não se sabe se a SEFAZ
            // guardou a nota, e mandar de novo seria enviá-la duas vezes. Só
            // uma resposta da consulta libera o reenvio.
            if (nfe.WebServices().NFeConsulta().cStat != 217) {
                retorno.xMotivo = SemRespostaNemConsulta + retorno.xMotivo;
                retorno.TalvezAutorizada = true;
                break;
            }
        }
        // No caixa, a espera do reenvio não cabe no prazo. Sem resposta (a
        // consulta disse 217), o documento pode ainda estar a caminho da
        // SEFAZ, e o desfecho fica para a consulta; 108 e 109 (serviço
        // parado) dizem que ela não o recebeu.
        if (prazo) {
            esgotado = retorno.cStat == 0;
            break;
        }
        AtualizaStatus(QStringLiteral("Aguardando %1 segundos para tentar de novo...").arg(7));
        Aguarda(7000);
    }
    if (esgotado && !tentou) {
        // O prazo acabou antes de o documento sair: a SEFAZ não o tem.
        naoSaiu = true;
        retorno.xMotivo = QStringLiteral("O prazo do caixa acabou antes do envio.");
    } else if (esgotado) {
        retorno.Chave = envio.Chave;
        retorno.cStat = 0;
        retorno.Situacao = 3;
        retorno.Sucesso = false;
        retorno.TalvezAutorizada = true;
        retorno.xMotivo = SemDesfechoNoPrazo + retorno.xMotivo;
        if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
        return; // continua "enviando": o desfecho vem da consulta
    }
    if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
    retorno.Situacao = SituacaoPorCStat(retorno.cStat);
    retorno.Sucesso = retorno.Situacao == 2;

    if (naoSaiu) {
        retorno.cStat = 0;
        retorno.Situacao = 3;
        retorno.TalvezAutorizada = false;
        retorno.NaoEnviada = true;
        // A versão offline é um documento válido (o DANFCe dela pode estar com
        // o consumidor): volta para a fila da transmissão, sem mudar nada.
        if (envio.TpEmis == 9 && envios->voltaParaContingencia(envio.ID, retorno.xMotivo)) {
            retorno.EmContingencia = true;
            retorno.xMotivo = AguardandoTransmissao + QStringLiteral(" ") + retorno.xMotivo;
            return;
        }
        retorno.xMotivo = NaoSaiuDaMaquina + retorno.xMotivo;
        envios->gravaResultado(envio.ID, reNaoEnviado, 0, retorno.xMotivo, QString());
        return;
    }

    const int c = retorno.cStat;
    // Sem resposta e a SEFAZ dizendo na consulta que não tem a chave (217).
    bool naoRecebida = false;
    if (!retorno.Sucesso && !retorno.TalvezAutorizada && (SemResposta(c) || c == 204 || c == 539)) {
        // 204: a SEFAZ já tem esta chave; 539: o número foi usado com outra
        // chave, que pode ser de uma versão anterior desta mesma NF.
        QString chave = envio.Chave;
        TEnvioNF outra;
        if (c == 539) {
            const QString citada = ProcuraChaveNoTexto(retorno.xMotivo);
            chave = (!citada.isEmpty() && NovoNFEnvioModel()->porChave(envio.IDNF, citada, QString(), outra))
                        ? citada
                        : QString();
        }
        if (!chave.isEmpty()) {
            const TRetornoNF resposta = retorno;
            TRetornoNF consulta = retorno;
            consulta.Chave = chave;
            ConfirmaPorConsultaNF(&nfe, consulta, envio.IDNF);
            const int cStatConsulta = nfe.WebServices().NFeConsulta().cStat;
            naoRecebida = SemResposta(c) && cStatConsulta == 217;
            if (consulta.Sucesso) {
                retorno = consulta;
                if (c == 539) envios->gravaResultado(envio.ID, reRecusado, c, resposta.xMotivo, QString());
                return;
            }
            if (consulta.cStat == 0 && TDoxNFe::CstatConfirmada(cStatConsulta)) {
                // Autorizada com um conteúdo que esta NF nunca mandou.
                retorno = consulta;
            } else if (c == 204 || (SemResposta(c) && cStatConsulta != 217)) {
                if (cStatConsulta != 217) {
                    // Duplicidade sem a consulta confirmar: a nota pode estar
                    // autorizada; nada de "rejeitada" nem de reenvio.
                    retorno.TalvezAutorizada = true;
                    retorno.cStat = 0;
                    retorno.Situacao = 3;
                    retorno.xMotivo = (c == 204 ? QStringLiteral("A SEFAZ respondeu que já tem esta chave (204 - "
                                                                 "duplicidade), e a consulta não confirmou a "
                                                                 "autorização. ")
                                                : QString()) +
                                      SemRespostaNemConsulta + resposta.xMotivo;
                    return;
                }
            }
        }
    }
    if (retorno.TalvezAutorizada) return; // continua "enviando": a próxima ação consulta
    // A versão da contingência (o DANFCe dela está com o consumidor) que a
    // SEFAZ não recebeu por falta de comunicação não foi recusada: volta para
    // a fila da transmissão como está, e a próxima rodada manda o mesmo texto.
    // (Sem resposta, 108 e 109 nunca são um veredito sobre o documento.)
    if ((naoRecebida || SemResposta(c)) && envio.TpEmis == 9 &&
        envios->voltaParaContingencia(envio.ID, retorno.xMotivo)) {
        retorno.cStat = 0;
        retorno.Situacao = 3;
        retorno.Sucesso = false;
        retorno.EmContingencia = true;
        retorno.xMotivo = AguardandoTransmissao + QStringLiteral(" ") + retorno.xMotivo;
        return;
    }
    // A versão da contingência (o DANFCe dela está com o consumidor) cujo
    // pedido a SEFAZ recusou sem examinar a nota não tem desfecho: volta para
    // a fila como está, e a próxima rodada manda o mesmo texto.
    if (envio.TpEmis == 9 && RecusaDoPedido(nfe, retorno)) {
        const QString recusa = QStringLiteral("A SEFAZ recusou o pedido, e não a nota (cStat %1 - %2): ela segue na "
                                              "fila e vai de novo na próxima rodada.")
                                   .arg(retorno.cStat)
                                   .arg(CorrigeUTF8Duplo(retorno.xMotivo));
        if (envios->voltaParaContingencia(envio.ID, recusa)) {
            retorno.cStat = 0;
            retorno.Situacao = 3;
            retorno.Sucesso = false;
            retorno.EmContingencia = true;
            retorno.xMotivo = AguardandoTransmissao + QStringLiteral(" ") + recusa;
            return;
        }
    }
    if (adiado) {
        *adiado = {envio.ID, ResultadoDoEnvio(retorno), retorno.cStat, retorno.xMotivo, retorno.nProt};
        return;
    }
    envios->gravaResultado(envio.ID, ResultadoDoEnvio(retorno), retorno.cStat, retorno.xMotivo, retorno.nProt);
}

} // namespace

namespace {

// Componente novo que descarrega o certificado quando sai de uso.
std::shared_ptr<TDoxNFe> NovoComponenteComCertificado()
{
    return std::shared_ptr<TDoxNFe>(new TDoxNFe, [](TDoxNFe* c) {
        {
            TSoltaCertificadoDFe solta;
            solta.componente = c;
        }
        delete c;
    });
}

// A saída da nota (quando ela tem uma) nunca antes do instante da emissão,
// no fuso da UF; a nota fica com ela. Inválida quando a nota não tem saída.
QDateTime SaidaDaVersao(INF& nf, const QString& uf, const QDateTime& agora)
{
    QDateTime saiEnt;
    if (nf.GetDATA_SAI_ENT().isValid()) {
        saiEnt = QDateTime(nf.GetDATA_SAI_ENT(), nf.GetHORA_SAI_ENT().isValid() ? nf.GetHORA_SAI_ENT() : QTime(0, 0),
                           FusoDaUF(uf));
        if (saiEnt < agora) saiEnt = agora;
        nf.SetDATA_SAI_ENT(saiEnt.date());
        nf.SetHORA_SAI_ENT(saiEnt.time());
    }
    return saiEnt;
}

// O documento novo da nota no componente já configurado, emitido agora.
void PreencheVersaoNova(TDoxNFe& nfe, const TDadosNF& dados, const QDateTime& agora)
{
    // O código numérico da chave fica com a NF: sorteado uma vez, o mesmo
    // em toda versão nova do documento.
    int cnf = dados.Envios.CNF;
    if (cnf <= 0 || cnf == dados.NF->GetNNF()) cnf = CodigoNumericoSorteado(dados.NF->GetNNF());
    PreencheNFe(nfe, dados.NF, dados.Itens, &dados.Listas, agora);
    TIde& ide = nfe.NotasFiscais().Items(0).NFe().Ide;
    ide.cNF = cnf;
    // O documento offline diz quando e por que entrou em contingência.
    if (ide.tpEmis == TDoxTipoEmissao::teOffLine) {
        ide.dhCont = agora;
        ide.xJust = JustificativaContingencia;
    }
}

// Assina e valida no schema o documento do componente; a versão a gravar
// antes do envio (sem ID). Lança na falha da assinatura ou do schema.
TEnvioNF VersaoAssinada(TDoxTools& dox, TDoxNFe& nfe, int id, const QDateTime& agora)
{
    nfe.NotasFiscais().Assinar();
    nfe.NotasFiscais().Validar();
    NotaFiscal& nota = nfe.NotasFiscais().Items(0);
    TEnvioNF envio;
    envio.IDNF = id;
    envio.Chave = dox.ExtraiChave(nota.NFe().infNFe.ID);
    envio.CNF = nota.NFe().Ide.cNF;
    envio.TpEmis = TipoEmissaoToStr(nota.NFe().Ide.tpEmis).toInt();
    envio.Emissao = agora;
    envio.Digest = nota.NFe().signature.DigestValue.trimmed();
    envio.XML = TextoDaNota(nota);
    return envio;
}

// A resposta do envio de uma versão nova gravada de uma vez: o desfecho da
// versão e a NF na mesma transação (uma situação fora de 2, 3 e 5 segue pelo
// aviso de gravaRetorno, com o desfecho gravado antes, como sempre). true
// quando autorizada.
bool GravaRespostaDaVersao(int id, TRetornoNF& retorno, const TDesfechoEnvioNF& desfecho,
                           const QDeadlineTimer* prazo)
{
    retorno.xMotivo = CorrigeUTF8Duplo(retorno.xMotivo);
    if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
    const bool situacaoValida =
        retorno.Situacao == snAutorizada || retorno.Situacao == snRejeitada || retorno.Situacao == snDenegada;
    if (desfecho.IDEnvio > 0 && situacaoValida) {
        // Na mesma transação, se a NF ainda tem versão sem desfecho (a marca
        // do DANFCe a entregar fica ou sai por isso).
        bool semDesfecho = false;
        GravaDesfechoERetornoNF(desfecho, id, retorno, &semDesfecho);
        retorno.SemDesfecho = semDesfecho ? 1 : 0;
    } else if (prazo && retorno.TalvezAutorizada && desfecho.IDEnvio <= 0) {
        // No caixa, sem desfecho no prazo: a nota segue com a posse desta
        // estação enquanto o operador decide a venda (a substituta ou não);
        // quem pergunta solta a posse depois da resposta. Só o motivo é gravado.
        AnotaSemDesfechoNaPosse(id, retorno.xMotivo);
    } else {
        if (desfecho.IDEnvio > 0)
            NovoNFEnvioModel()->gravaResultado(desfecho.IDEnvio, desfecho.Resultado, desfecho.CStat, desfecho.XMotivo,
                                               desfecho.NProt);
        NovoNFModel()->gravaRetorno(id, retorno);
    }
    return retorno.Sucesso;
}

// Monta, assina e transmite a NF (ou, na contingência, só guarda a versão
// assinada). true quando autorizada (na contingência: quando guardada).
bool TransmiteOuGuardaNF(TDoxTools& dox, int id, TRetornoNF& retorno, bool contingencia,
                         std::shared_ptr<TDadosNF> lidos = nullptr, const QDeadlineTimer* prazo = nullptr)
{
    // Configurações que a função lê (dados da empresa, emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
    LimpaRetornoNF(retorno);
    // A posse que esta transmissão tomar é de uma operação viva deste processo.
    const TPosseNoProcesso nesteProcesso(id);
    auto modelo = NovoNFModel();
    auto envios = NovoNFEnvioModel();
    // A nota, os itens e as listas numa leitura só (uma transação), ou como
    // quem a gravou agora há pouco já os leu na transação dele. A versão da
    // nota lida segue até a gravação do que é enviado, que só toma a NF se
    // ninguém a mudou desde a leitura.
    std::shared_ptr<TDadosNF> dados = std::move(lidos);
    if (!dados || !dados->NF || dados->NF->GetID() != id) dados = LeDadosNF(id);
    std::shared_ptr<INF> nf = dados->NF;
    if (!nf || nf->GetID() == 0) {
        retorno.xMotivo = QStringLiteral("NF não encontrada.");
        return false;
    }
    // A versão que a venda do caixa montou, assinou e gravou junto com a
    // nota (a NF já em "transmitindo", com a posse deste processo): vai
    // exatamente ela, sem montar nem assinar de novo.
    if (!contingencia && dados->Registrada.ID > 0 && dados->Registrada.IDNF == id) {
        const TEnvioNF envio = dados->Registrada;
        // O componente que a assinou, ou um novo com o texto gravado.
        std::shared_ptr<TDoxNFe> nfe = std::exchange(dados->Assinado, nullptr);
        TDesfechoEnvioNF desfecho;
        retorno.Chave = envio.Chave;
        try {
            if (!nfe) {
                nfe = NovoComponenteComCertificado();
                ConfiguraNFe(*nfe, nf->GetMODELO(), &dados->CSRT);
                nfe->NotasFiscais().LoadFromString(envio.XML);
            }
            EnviaVersaoGuardada(*nfe, envio, retorno, &desfecho, prazo);
        } catch (const std::exception& e) {
            FalhaTransmissaoNF(nfe.get(), e, retorno);
            retorno.Chave = envio.Chave;
            retorno.Situacao = SituacaoPorCStat(retorno.cStat);
            retorno.Sucesso = false;
        }
        return GravaRespostaDaVersao(id, retorno, desfecho, prazo);
    }
    // Travada em "transmitindo" com uma versão aberta: outra estação a manda
    // agora, ou a que a mandava parou no meio (caiu, foi fechada à força).
    // Passado o prazo da posse sem tentativa nova, a NF volta a livre e segue
    // pela versão guardada (a consulta da chave antes, e o mesmo texto se a
    // SEFAZ não o tiver); dentro do prazo nada sai. (A posse de um processo
    // desta estação que parou é retomada na partida, sem esperar o prazo.)
    if (nf->GetSITUACAO() == 1 && dados->Envios.Algum()) {
        if (!LiberaPosseAbandonada(id, PrazoPosseContingenciaSegundos, false)) {
            retorno.xMotivo = TextoNFSendoEnviada(id);
            retorno.Ocupada = true;
            return false;
        }
        dados = LeDadosNF(id);
        nf = dados->NF;
        if (!nf || nf->GetID() == 0) {
            retorno.xMotivo = QStringLiteral("NF não encontrada.");
            return false;
        }
    }
    if (nf->GetSITUACAO() != 0 && nf->GetSITUACAO() != 3) {
        retorno.xMotivo = QStringLiteral("Somente NF em rascunho ou rejeitada pode ser transmitida.");
        return false;
    }
    // Substituída na venda por outra NFC-e: esta não vai mais à SEFAZ (a
    // resolução em segundo plano a cancela por substituição ou inutiliza o número).
    {
        int substituta = 0;
        if (nf->GetSITUACAO() == 3 && NFSubstituidaPendente(id, substituta)) {
            retorno.xMotivo = TextoNFSubstituida(substituta);
            return false;
        }
    }
    if (contingencia && nf->GetMODELO() != 65) {
        retorno.xMotivo = QStringLiteral("A contingência offline é só da NFC-e (modelo 65).");
        return false;
    }
    // A versão em contingência que uma consulta deu como recusada só porque a
    // SEFAZ ainda não a tinha (217) é o documento do DANFCe entregue: volta
    // para a fila como está, e nunca é assinada de novo.
    if (!dados->Envios.Algum() && nf->GetTPEMIS() == 9 && VoltaContingenciaNaoRecebida(id))
        dados->Envios.TemContingencia = envios->emContingencia(id, dados->Envios.Contingencia);
    if (contingencia && dados->Envios.Algum()) {
        retorno.xMotivo = QStringLiteral("Esta NF já foi enviada à SEFAZ, ou já foi emitida em contingência: ela "
                                         "não é assinada de novo. Use Transmitir ou Consultar na NF.");
        return false;
    }
    const QString pasta = PastaSchemasNFe(Config->GetNFLocalSchemas());
    if (!ExisteSchema(pasta)) {
        retorno.xMotivo = QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em: ") + pasta;
        return false;
    }

    // Uma versão já enviada e sem desfecho: primeiro a consulta da chave dela;
    // só a SEFAZ dizendo que não a tem (217) libera o reenvio, e do mesmo texto.
    // (As versões abertas vêm da leitura da nota: a trava abaixo é condicional
    // e recusa a NF que outra estação tomou depois dela.)
    if (dados->Envios.TemPendente) {
        const TEnvioNF& pendente = dados->Envios.Pendente;
        if (!envios->trava(id)) {
            retorno.xMotivo = NFOcupada;
            retorno.Ocupada = true;
            return false;
        }
        std::unique_ptr<TDoxNFe> nfe;
        TSoltaCertificadoDFe solta;
        retorno.Chave = pendente.Chave;
        bool reenviada = false;
        try {
            nfe = std::make_unique<TDoxNFe>();
            solta.componente = nfe.get();
            ConfiguraNFe(*nfe, nf->GetMODELO(), &dados->CSRT);
            nfe->NotasFiscais().LoadFromString(pendente.XML);
            AtualizaStatus(PendenteDeAntes);
            ConfirmaPorConsultaNF(nfe.get(), retorno, id);
            const int cStatConsulta = nfe->WebServices().NFeConsulta().cStat;
            if (retorno.Sucesso) {
                // Já autorizada: nada é enviado.
            } else if (cStatConsulta == 217) {
                envios->marcaReenvio(pendente.ID);
                EnviaVersaoGuardada(*nfe, pendente, retorno);
                reenviada = true;
            } else {
                retorno.TalvezAutorizada = retorno.cStat == 0;
                retorno.Situacao = 3;
                if (cStatConsulta == 0)
                    retorno.xMotivo = QStringLiteral("A SEFAZ não respondeu à consulta da NF nº %1, enviada antes "
                                                     "sem resposta: ela pode ter sido autorizada e NÃO foi enviada "
                                                     "de novo. Consulte a NF assim que a internet voltar.")
                                          .arg(nf->GetNNF());
                else if (retorno.xMotivo.isEmpty() || retorno.cStat != 0)
                    retorno.xMotivo = QStringLiteral("A SEFAZ respondeu à consulta da NF nº %3, enviada antes sem "
                                                     "resposta, com cStat %1 - %2. Ela NÃO foi enviada de novo: use "
                                                     "Consultar na NF.")
                                          .arg(cStatConsulta)
                                          .arg(CorrigeUTF8Duplo(nfe->WebServices().NFeConsulta().xMotivo))
                                          .arg(nf->GetNNF());
                retorno.cStat = 0;
            }
        } catch (const std::exception& e) {
            FalhaTransmissaoNF(nullptr, e, retorno);
            retorno.Chave = pendente.Chave;
            retorno.Situacao = 3;
            retorno.TalvezAutorizada = true;
            retorno.xMotivo = SemRespostaNemConsulta + retorno.xMotivo;
        }
        retorno.xMotivo = CorrigeUTF8Duplo(retorno.xMotivo);
        if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
        modelo->gravaRetorno(id, retorno);
        if (retorno.Sucesso && nfe) GravaArquivoAutorizado(*nfe, retorno.Chave, QStringLiteral("-nfe.xml"), retorno.XML);
        // Retomada depois de uma parada, a versão chegou tarde: a SEFAZ recusou
        // a hora de emissão dela, e a recusa é final para aqueles bytes. O
        // mesmo número (e o mesmo código numérico) sai agora, assinado com a
        // hora de agora, sem esperar o usuário.
        if (reenviada && pendente.TpEmis != 9 && !retorno.Sucesso && !retorno.TalvezAutorizada &&
            retorno.Situacao == snRejeitada && RecusaPorAtraso(retorno.cStat)) {
            AtualizaStatus(QStringLiteral("A SEFAZ recusou a hora de emissão atrasada: assinando a nota de novo com a "
                                          "hora de agora..."));
            return TransmiteOuGuardaNF(dox, id, retorno, false, nullptr, prazo);
        }
        return retorno.Sucesso;
    }

    // A versão assinada em contingência (o DANFCe dela já saiu): vai à SEFAZ
    // o mesmo texto, nunca um documento montado de novo. A trava da NF é a
    // posse do envio: outra estação que chegue junto não manda nada.
    if (dados->Envios.TemContingencia) {
        const TEnvioNF& guardada = dados->Envios.Contingencia;
        if (!envios->trava(id)) {
            retorno.xMotivo = NFOcupada;
            retorno.Ocupada = true;
            return false;
        }
        if (!envios->marcaReenvio(guardada.ID)) {
            // Outra estação levou a versão entre a leitura e a trava.
            retorno.xMotivo = NFOcupada;
            retorno.Chave = guardada.Chave;
            retorno.XML = guardada.XML;
            retorno.Situacao = 3;
            modelo->gravaRetorno(id, retorno);
            return false;
        }
        std::unique_ptr<TDoxNFe> nfe;
        TSoltaCertificadoDFe solta;
        retorno.Chave = guardada.Chave;
        retorno.XML = guardada.XML;
        try {
            nfe = std::make_unique<TDoxNFe>();
            solta.componente = nfe.get();
            ConfiguraNFe(*nfe, nf->GetMODELO(), &dados->CSRT);
            nfe->NotasFiscais().LoadFromString(guardada.XML);
            EnviaVersaoGuardada(*nfe, guardada, retorno);
        } catch (const std::exception& e) {
            // Falha antes do envio (certificado, leitura): a versão volta para a fila.
            FalhaTransmissaoNF(nullptr, e, retorno);
            retorno.Chave = guardada.Chave;
            retorno.XML = guardada.XML;
            retorno.Situacao = 3;
            if (envios->voltaParaContingencia(guardada.ID, retorno.xMotivo)) retorno.EmContingencia = true;
        }
        if (!retorno.Sucesso && retorno.XML.trimmed().isEmpty()) retorno.XML = guardada.XML;
        retorno.xMotivo = CorrigeUTF8Duplo(retorno.xMotivo);
        if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
        modelo->gravaRetorno(id, retorno);
        if (retorno.Sucesso && nfe) GravaArquivoAutorizado(*nfe, retorno.Chave, QStringLiteral("-nfe.xml"), retorno.XML);
        return retorno.Sucesso;
    }

    // A NF feita da venda agora há pouco, neste processo, e ainda na mesma
    // versão já tem os totais refeitos na transação que a gravou.
    if (!TotaisJaRecalculados(id, dados->Versao)) {
        try {
            NovoNFItemModel()->recalculaTotais(id);
        } catch (const EBanco& e) {
            // Outra estação mexe nesta NF agora (transmitindo ao mesmo tempo).
            if (e.EhConflito()) {
                retorno.xMotivo = NFOcupada;
                retorno.Ocupada = true;
                return false;
            }
            throw;
        }
        dados = LeDadosNF(id);
        nf = dados->NF;
    }
    // Os itens (com os impostos) e as listas servem à conferência e à montagem.
    const std::vector<std::shared_ptr<INFItem>>& itens = dados->Itens;
    QString mensagem;
    if (!ValidaNF(nf, itens, &dados->Listas, mensagem)) {
        retorno.xMotivo = mensagem;
        return false;
    }

    // O instante de agora no relógio da UF do emitente: é o que vai no dhEmi e
    // o que fica gravado na NF, qualquer que seja o fuso desta máquina.
    const QDateTime agora = AgoraNoFusoUF(UFParaCodigoIBGE(Config->GetUF()));
    const QDateTime saiEnt = SaidaDaVersao(*nf, Config->GetUF(), agora);

    std::shared_ptr<TDoxNFe> nfe;
    TDesfechoEnvioNF desfecho;
    try {
        nfe = NovoComponenteComCertificado();
        ConfiguraNFe(*nfe, nf->GetMODELO(), &dados->CSRT);
        if (contingencia) nfe->Configuracoes().Geral().SetFormaEmissao(TDoxTipoEmissao::teOffLine);
        PreencheVersaoNova(*nfe, *dados, agora);

        // Assinatura e schema antes de qualquer envio: uma falha daqui é do
        // programa ou do certificado, não da SEFAZ, e nada foi enviado.
        TEnvioNF envio;
        try {
            envio = VersaoAssinada(dox, *nfe, id, agora);
        } catch (const std::exception& e) {
            FalhaTransmissaoNF(nfe.get(), e, retorno);
            retorno.cStat = 0;
            retorno.Chave.clear();
            retorno.XML.clear();
            retorno.xMotivo = QStringLiteral("A NF não foi enviada à SEFAZ: falha ao assinar ou validar o XML. ") +
                              GaranteUTF8(TextoExcecaoNF(e).toUtf8());
            retorno.Situacao = 3;
            retorno.Sucesso = false;
            retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
            modelo->gravaRetorno(id, retorno);
            return false;
        }

        // O que vai ser enviado fica gravado (e a NF travada) antes do
        // primeiro byte sair.
        if (contingencia) envio.Resultado = reContingencia;
        envio.ID = envios->registra(envio, saiEnt, dados->Versao.Transacao);
        if (envio.ID <= 0) {
            retorno.xMotivo = envio.ID == RegistroNFAlterada ? NFAlterada : NFOcupada;
            retorno.Ocupada = envio.ID != RegistroNFAlterada;
            return false;
        }
        retorno.Chave = envio.Chave;
        if (contingencia) {
            // Nada sai agora: a NF fica com o texto assinado (o do DANFCe) e
            // a versão aguarda a transmissão em segundo plano.
            retorno.XML = envio.XML;
            retorno.cStat = 0;
            retorno.Situacao = 3;
            retorno.Sucesso = false;
            retorno.EmContingencia = true;
            retorno.xMotivo = AguardandoTransmissao;
            retorno.DataAutorizacao = QDateTime();
            modelo->gravaRetorno(id, retorno);
            return true;
        }
        EnviaVersaoGuardada(*nfe, envio, retorno, &desfecho, prazo);
    } catch (const std::exception& e) {
        FalhaTransmissaoNF(nfe.get(), e, retorno);
        retorno.Situacao = SituacaoPorCStat(retorno.cStat);
        retorno.Sucesso = false;
    }
    return GravaRespostaDaVersao(id, retorno, desfecho, prazo);
}

} // namespace

bool TDoxTools::TransmiteNF(int id, TRetornoNF& retorno)
{
    return TransmiteOuGuardaNF(*this, id, retorno, false);
}

bool TDoxTools::EmiteContingenciaNF(int id, TRetornoNF& retorno)
{
    return TransmiteOuGuardaNF(*this, id, retorno, true);
}

bool TDoxTools::TransmiteNFLida(int id, std::shared_ptr<TDadosNF> dados, TRetornoNF& retorno)
{
    return TransmiteOuGuardaNF(*this, id, retorno, false, std::move(dados));
}

bool TDoxTools::TransmiteNFNoPrazo(int id, std::shared_ptr<TDadosNF> dados, int prazoMs, TRetornoNF& retorno)
{
    const QDeadlineTimer prazo(std::max(prazoMs, 0));
    return TransmiteOuGuardaNF(*this, id, retorno, false, std::move(dados), &prazo);
}

bool TDoxTools::RegistraNFNaTransacao(TQuorDB& db, TDadosNF& dados)
{
    // Configurações que a função lê (dados da empresa, emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
    const std::shared_ptr<INF> nf = dados.NF;
    // Só a NFC-e que acabou de nascer na transação, sem versão nenhuma, no
    // envio normal: o resto segue pela transmissão de sempre.
    if (!nf || nf->GetID() <= 0 || nf->GetMODELO() != 65 || nf->GetSITUACAO() != 0 || dados.Envios.Algum() ||
        dados.Registrada.ID > 0 || Config->GetNFContingencia())
        return false;
    const int id = nf->GetID();
    // O que impede a montagem (schemas, a conferência da nota, o certificado,
    // a assinatura, o schema) não grava nada aqui: a transmissão depois da
    // confirmação tenta de novo e diz o erro como sempre, com a nota em rascunho.
    if (!ExisteSchema(PastaSchemasNFe(Config->GetNFLocalSchemas()))) return false;
    QString mensagem;
    if (!ValidaNF(nf, dados.Itens, &dados.Listas, mensagem)) return false;
    const QDateTime agora = AgoraNoFusoUF(UFParaCodigoIBGE(Config->GetUF()));
    const QDateTime saiEnt = SaidaDaVersao(*nf, Config->GetUF(), agora);
    TEnvioNF envio;
    std::shared_ptr<TDoxNFe> nfe;
    try {
        nfe = NovoComponenteComCertificado();
        ConfiguraNFe(*nfe, nf->GetMODELO(), &dados.CSRT);
        PreencheVersaoNova(*nfe, dados, agora);
        envio = VersaoAssinada(*this, *nfe, id, agora);
    } catch (const std::exception&) {
        return false;
    }
    // Na mesma transação que gravou a nota: nada a conferir da versão lida.
    envio.ID = RegistraEnvioNFNaTransacao(db, envio, saiEnt);
    if (envio.ID <= 0) return false;
    dados.Registrada = envio;
    dados.Assinado = std::move(nfe);
    dados.Posse = std::make_shared<TPosseNoProcesso>(id);
    nf->SetSITUACAO(1);
    nf->SetCHAVE(envio.Chave);
    nf->SetDATA_EMISSAO(agora.date());
    nf->SetHORA_EMISSAO(agora.time());
    return true;
}
