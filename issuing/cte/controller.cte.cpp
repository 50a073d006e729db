/*
 * Turns what the user asks of a CT-e into calls on the CT-e models and the fiscal bridge, with the
 * confirmations and messages around them. Most operations first load the record with Carrega,
 * check its situation, ask the user, and only then reach the bridge, often under the "Carregando"
 * layer. The registered bridge and window are process-wide state, looked up at the moment of use,
 * so both may be replaced between two operations. SetModo, SetID, SetModelo and SetCT only store
 * values, which the opening and saving methods read afterwards. The operations on a stored CT-e
 * take its ID as an argument and ignore those stored values.
 */
#include "issuing/cte/controller.cte.h"

#include "data/QuorCore.h"
#include "data/QuorEntradaComZero.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "issuing/documento/controller.documento.h"
#include "issuing/cte/model.cte.h"
#include "issuing/cte/model.cte_evento.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "platform/EstadosBR.h"

#include <QDateTime>
#include <QDir>

namespace {

// Separates the corrections in the summary that CartaCorrecao shows.
const QString Quebra = QStringLiteral("\r\n");

QString Linhas(const QStringList& linhas)
{
    return LinhasDocumento(linhas);
}

// As operações de CT-e da ponte global (Dox), para quando ninguém registrou
// outra ponte.
class TPonteCTDox final : public IPonteCT {
public:
    // Every override forwards its arguments unchanged and reads Dox at the moment of the call. The
    // object holds no pointer of its own, so Dox must still exist when a bridge obtained earlier
    // is used.
    bool TransmiteCTe(int id, TRetornoCT& retorno) override { return Dox->TransmiteCTe(id, retorno); }
    bool ConsultaCTe(int id, TRetornoCT& retorno, QString& mensagem) override
    {
        return Dox->ConsultaCTe(id, retorno, mensagem);
    }
    bool CancelaCTe(int id, const QString& justificativa, QString& mensagem) override
    {
        return Dox->CancelaCTe(id, justificativa, mensagem);
    }
    bool CartaCorrecaoCTe(int id, const TCorrecoesCT& correcoes, QString& mensagem) override
    {
        return Dox->CartaCorrecaoCTe(id, correcoes, mensagem);
    }
    bool ImprimeCTe(int id, QString& mensagem) override { return Dox->ImprimeCTe(id, mensagem); }
    bool ExportaCTe(int id, const QString& pasta, QString& mensagem) override
    {
        return Dox->ExportaCTe(id, pasta, mensagem);
    }
    bool ImprimeEventoCTe(int id, int idEvento, int tipo, QString& mensagem) override
    {
        return Dox->ImprimeEventoCTe(id, idEvento, tipo, mensagem);
    }
    bool ExportaEventoCTe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override
    {
        return Dox->ExportaEventoCTe(id, idEvento, tipo, pasta, mensagem);
    }
    bool EnviaEmailCTe(int id, const QString& destinatario, QString& mensagem) override
    {
        return Dox->EnviaEmailCTe(id, destinatario, mensagem);
    }
    bool EnviaEmail(const QString& para, const QString& copia, const QString& assunto, const QStringList* corpo,
                    const QStringList& anexos, QString& mensagem) override
    {
        return Dox->EnviaEmail(para, copia, assunto, corpo, anexos, mensagem);
    }
};

// The pointer is a local static, created on the first call, so it can be registered at any point
// of the start-up regardless of initialisation order. It is returned by reference because
// DefinePonteCT assigns through it.
std::shared_ptr<IPonteCT>& PonteRegistrada()
{
    static std::shared_ptr<IPonteCT> ponte;
    return ponte;
}

// Same scheme as PonteRegistrada: one slot for the process, empty until DefineJanelaCT fills it.
std::shared_ptr<IJanelaCT>& Janela()
{
    static std::shared_ptr<IJanelaCT> janela;
    return janela;
}

// A camada "Carregando" da janela registrada (nada sem janela).
TMostraCarregando Carregando()
{
    // The window is looked up on each call instead of being captured, so the callback stays valid
    // if the window is unregistered while an operation is running.
    return [](bool liga, const QString& titulo) {
        if (Janela()) Janela()->Carregando(liga, titulo);
    };
}

} // namespace

// Passing a null pointer undoes the registration, and PonteCT goes back to using Dox.
void DefinePonteCT(std::shared_ptr<IPonteCT> ponte)
{
    PonteRegistrada() = std::move(ponte);
}

void DefineJanelaCT(std::shared_ptr<IJanelaCT> janela)
{
    Janela() = std::move(janela);
}

// The registered bridge wins over Dox. The Dox wrapper has no state, so a new one is built on each
// call. The result may be null and callers have to test it.
std::shared_ptr<IPonteCT> PonteCT()
{
    if (PonteRegistrada()) return PonteRegistrada();
    if (Dox) return std::make_shared<TPonteCTDox>();
    return nullptr;
}

std::shared_ptr<IJanelaCT> JanelaCT()
{
    return Janela();
}

std::shared_ptr<ICTController> NovoCTController()
{
    return std::make_shared<TCTController>();
}

// ---------------------------------------------------------------- navegação e gravação

void TCTController::AbreLista()
{
    // Only 67 selects the CT-e OS screen; any other value of FModelo opens the CT-e one. Without a
    // registered window the call does nothing.
    if (Janela()) Janela()->AbreTela(FModelo == 67 ? TTelaId::CTeOS : TTelaId::CTe, FID, FModo);
}

void TCTController::AbreCadastro()
{
    if (Janela()) Janela()->AbreTela(FModelo == 67 ? TTelaId::CTeOSCadastro : TTelaId::CTeCadastro, FID, FModo);
}

// The setters return the controller itself so that calls can be chained, ending in an opening or
// saving method.
ICTController& TCTController::SetModo(int modo)
{
    FModo = modo;
    return *this;
}

ICTController& TCTController::SetID(int id)
{
    FID = id;
    return *this;
}

ICTController& TCTController::SetModelo(int modelo)
{
    FModelo = modelo;
    return *this;
}

ICTController& TCTController::SetCT(std::shared_ptr<ICT> ct)
{
    FCT = std::move(ct);
    return *this;
}

// SetModo and SetCT have to come first: FModo goes to the model as the action and starts at 0,
// while FCT starts null. Neither is checked here.
bool TCTController::Salva()
{
    return NovoCTModel()->DefinirAcao(FModo).DefinirCT(FCT).salvar();
}

// The action is fixed at 1, so this includes a new record whatever FModo holds, and FModo itself
// stays unchanged.
bool TCTController::SalvaNovo(int& id)
{
    return NovoCTModel()->DefinirAcao(1).DefinirCT(FCT).salvar(id);
}

std::shared_ptr<ICT> TCTController::Carrega(int id, const QString& titulo)
{
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(id, ct);
    // Two results count as not found: a null pointer and an object whose ID is 0. The user has
    // already been warned when this returns nullptr, so callers just leave without another
    // message.
    if (!ct || ct->GetID() == 0) {
        Tools->Aviso(titulo, QStringLiteral("CT-e não encontrado!"));
        return nullptr;
    }
    return ct;
}

bool TCTController::Exclui(int id)
{
    const QString titulo = QStringLiteral("Exclusão do CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    // The deletion itself goes as a function, so it happens only if ExcluiRascunho decides to call
    // it. The comparison with scRascunho tells it whether the record is still a draft.
    return ExcluiRascunho(titulo, {QStringLiteral("CT-e"), ct->GetNCT(), ct->GetSERIE(), ct->GetMODELO(),
                                   ct->GetSITUACAO() == scRascunho, false,
                                   [id] { return NovoCTModel()->exclui(id); }, ct->GetSITUACAO()});
}

// ---------------------------------------------------------------- operações com a SEFAZ

bool TCTController::Transmite(int id)
{
    const QString titulo = QStringLiteral("Emissão do CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    TRetornoCT retorno;
    LimpaRetornoCT(retorno);
    // The bridge goes as the function PonteCT and the operation as a member pointer, which leaves
    // the lookup and the call to TransmiteDocumento. The last lambda is the follow-up for an
    // authorised CT-e: the automatic export comes first, then the printing. It captures locals by
    // reference, so it must run before this method returns.
    return TransmiteDocumento(titulo, QStringLiteral("CT-e"), ct->GetNCT(), Carregando(), &PonteCT, &IPonteCT::TransmiteCTe, id,
                              retorno, [&] {
                                  ExportaAutomatico(id, ct->GetMODELO());
                                  Imprime(id);
                              });
}

void TCTController::ExportaAutomatico(int id, int modelo)
{
    // Without Config the folder and the list of models go as empty texts instead of dereferencing
    // a null pointer.
    ExportaAutomaticoDocumento(Config ? Config->GetNFLocalExportXML() : QString(),
                               Config ? Config->GetNFLocalExportModelos() : QString(), modelo, QStringLiteral("CT-e"),
                               Carregando(), [id](const QString& pasta, QString& mensagem) {
                                   const auto ponte = PonteCT();
                                   // A missing bridge writes nothing by itself, so the reason is
                                   // put in the message here; otherwise the failed copy would come
                                   // back without an explanation.
                                   if (!ponte) mensagem = SemPonteFiscal();
                                   return ponte && ponte->ExportaCTe(id, pasta, mensagem);
                               });
}

bool TCTController::Imprime(int id)
{
    return OperaOuAvisa(QStringLiteral("Impressão do CT-e"), [id](QString& mensagem) {
        const auto ponte = PonteCT();
        return ponte && ponte->ImprimeCTe(id, mensagem);
    });
}

// The CT-e is not loaded first: the ID goes straight to the bridge, which does not save the
// answer. Saving is left to the function given to MostraDesfechoConsulta.
bool TCTController::Consulta(int id)
{
    TRetornoCT retorno;
    LimpaRetornoCT(retorno);
    QString mensagem;
    TDesfechoConsulta desfecho;
    // The bridge's return value says only whether the query got an answer. What SEFAZ said about
    // the CT-e arrives in retorno, which was reset above so that the tests below never read
    // leftovers.
    desfecho.Respondeu = OperaNaRede(Carregando(), QStringLiteral("Consultando o CT-e na SEFAZ..."), mensagem,
                                            [&](QString& m) {
                                                const auto ponte = PonteCT();
                                                return ponte && ponte->ConsultaCTe(id, retorno, m);
                                            });
    // The range test relies on the order of the situation constants, with scAutorizado first and
    // scDenegado last. scOutroConteudo is tested apart. Any other situation leaves Gravar false.
    desfecho.Gravar = (retorno.Situacao >= scAutorizado && retorno.Situacao <= scDenegado) ||
                      retorno.Situacao == scOutroConteudo;
    // Sem arquivo (outra assinatura na SEFAZ) é um aviso, não um sucesso.
    desfecho.Sucesso = retorno.Situacao == scAutorizado && !retorno.SemArquivo;
    // The text carries its article because it is meant to be placed inside a sentence.
    desfecho.Documento = QStringLiteral("o CT-e");
    desfecho.Espacado = false;
    // Saving goes as a function, along with the Gravar flag, so the stored row is not touched
    // before the outcome has been evaluated.
    return MostraDesfechoConsulta(QStringLiteral("Consulta do CT-e"), mensagem, desfecho,
                                  [&] { return NovoCTModel()->gravaConsulta(id, retorno); });
}

bool TCTController::Cancela(int id)
{
    const QString titulo = QStringLiteral("Cancelamento do CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    // Só o autorizado se cancela; os outros ouvem o que se faz com eles.
    if (ct->GetSITUACAO() != scAutorizado) {
        Tools->Aviso(titulo, Linhas(QStringList{QStringLiteral("Só o CT-e AUTORIZADO pode ser cancelado."), QString()} +
                                    QueFazerNaSituacao(QStringLiteral("CT-e"), ct->GetNCT(), ct->GetSITUACAO())));
        return false;
    }
    // The current time is passed as a function and uses the time zone of the company's state, so
    // the age of the authorisation is measured by the same clock the company works with.
    const QString idade = IdadeDaAutorizacao(
        ct->GetDATA_AUTORIZACAO(), [this] { return AgoraNaUF(Config->GetUF()); }, QStringLiteral("Autorizado"));
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Cancelar o CT-e nº %1 na SEFAZ?").arg(ct->GetNCT()), idade,
                                         QString(), QStringLiteral("O cancelamento é DEFINITIVO.")})))
        return false;
    QString justificativa; // a caixa começa vazia: só vai o que o usuário escreveu
    // Giving up on the justification ends the operation before anything is sent to SEFAZ.
    if (!PedeJustificativaDocumento(titulo, QStringLiteral("Justificativa do cancelamento"), justificativa))
        return false;
    QString mensagem;
    // ok reflects the cancellation alone. Once CancelaCTe has returned true, the query that
    // follows can no longer change the result.
    const bool ok =
        OperaNaRede(Carregando(), QStringLiteral("Cancelando o CT-e nº %1 na SEFAZ...").arg(ct->GetNCT()), mensagem, [&](QString& m) {
            const auto ponte = PonteCT();
            if (!ponte || !ponte->CancelaCTe(id, justificativa, m)) return false;
            // A consulta só atualiza a linha com o XML do cancelamento: o
            // evento já está registrado e gravado, e uma falha aqui não pode
            // esconder do usuário que o CT-e foi cancelado.
            try {
                TRetornoCT retorno;
                LimpaRetornoCT(retorno);
                // The query has a message of its own. Passing m would overwrite the cancellation
                // text that is shown to the user at the end.
                QString msgConsulta;
                // The answer is saved only when the query succeeds with a situation inside the
                // range. In contrast to Consulta, scOutroConteudo is not accepted here, so such an
                // answer leaves the row as it was.
                if (ponte->ConsultaCTe(id, retorno, msgConsulta) && retorno.Situacao >= scAutorizado &&
                    retorno.Situacao <= scDenegado)
                    NovoCTModel()->gravaConsulta(id, retorno);
            } catch (...) {
            }
            return true;
        });
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("CT-e CANCELADO na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

// Asks for group, field, value and item, in that order. Giving up on one of the first three
// returns false, possibly with correcao partly filled, so the caller must use it only after true.
bool TCTController::PedeCorrecao(int numero, TCorrecaoCT& correcao)
{
    const QString titulo = QStringLiteral("Carta de correção");
    correcao = TCorrecaoCT();
    // Um texto obrigatório, limpo e cortado; false quando o usuário desiste.
    const auto pede = [&](const QString& pergunta, int maximo, const QString& vazio, QString& saida) {
        // The text is declared outside the loop, so after a refusal the question opens again with
        // what InputMemo left in it.
        QString texto;
        for (;;) {
            if (!Tools->InputMemo(pergunta, texto, 1, maximo)) return false;
            // Emptiness is judged on the cleaned text, not on the typed one, because the cleaned
            // text is what goes into the letter. The same maximum limits both the typing and the
            // cleaning.
            saida = Tools->LimpaTexto(texto, false, maximo);
            if (!saida.isEmpty()) return true;
            Tools->Aviso(titulo, vazio);
        }
    };
    if (!pede(QStringLiteral("Correção %1 - GRUPO alterado (ide, emit, rem, dest, vPrest, imp...)").arg(numero), 20,
              QStringLiteral("Informe o GRUPO alterado — é o nome do grupo no leiaute do CT-e."), correcao.Grupo))
        return false;
    if (!pede(QStringLiteral("Correção %1 - CAMPO alterado (o nome da tag: xMunIni, xNome, vTPrest...)").arg(numero), 20,
              QStringLiteral("Informe o CAMPO alterado — é o nome da tag no leiaute do CT-e."), correcao.Campo))
        return false;
    if (!pede(QStringLiteral("Correção %1 - VALOR novo do campo").arg(numero), 500,
              QStringLiteral("Informe o VALOR novo do campo."), correcao.Valor))
        return false;
    // The item is optional: giving up on this question does not drop the correction, it only sends
    // it with item 0.
    int item = 0;
    // O 0 vale aqui: é a correção que não é de um item.
    if (!InputInteiroComZero(
            QStringLiteral("Correção %1 - número do ITEM alterado (0 quando não é de um item)").arg(numero), item))
        item = 0;
    // 0 passes without a warning, as do 1 to 99. A typed 120 or -1 brings up the warning and
    // becomes 0, and the correction is still kept.
    if (item < 0 || item > 99) {
        Tools->Aviso(titulo,
                     QStringLiteral("O número do item vai de 1 a 99 — fora dessa faixa a correção vai SEM item."));
        item = 0;
    }
    correcao.NroItem = item;
    return true;
}

bool TCTController::CartaCorrecao(int id)
{
    const QString titulo = QStringLiteral("Carta de correção");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    if (ct->GetSITUACAO() != scAutorizado) {
        Tools->Aviso(titulo, QStringLiteral("Somente CT-e AUTORIZADO aceita carta de correção!"));
        return false;
    }
    // Type 2 is the correction letter. The sequence number is used only in the two confirmation
    // texts; the bridge receives just the ID and the corrections.
    const int carta = NovoCTEventoModel()->proximaSequencia(id, 2);
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Enviar a %1ª carta de correção do CT-e nº %2?").arg(carta).arg(ct->GetNCT()),
                    QString(), QStringLiteral("Cada carta fica registrada na SEFAZ e a nova NÃO substitui as anteriores."),
                    QString(),
                    QStringLiteral("A carta corrige ERRO DE REDAÇÃO. Ela não pode corrigir o valor da prestação, base de"),
                    QStringLiteral("cálculo, alíquota, diferença de preço ou quantidade, não pode trocar o emitente, o"),
                    QStringLiteral("tomador, o remetente nem o destinatário, e não pode mudar a data de emissão."),
                    QString(),
                    QStringLiteral("Cada correção é digitada em quatro perguntas: o GRUPO alterado, o CAMPO alterado, o"),
                    QStringLiteral("VALOR novo e o número do ITEM (0 quando a correção não é de um item da carga).")})))
        return false;

    // O leiaute aceita até 999 correções numa carta.
    constexpr int MaximoCorrecoes = 999;
    TCorrecoesCT correcoes;
    for (;;) {
        TCorrecaoCT correcao;
        // The number shown is the count already accepted plus one. Giving up on the first
        // correction cancels the whole letter; giving up on a later one keeps the earlier ones.
        // With two accepted and the third abandoned, the letter goes on with two.
        if (!PedeCorrecao(int(correcoes.size()) + 1, correcao)) {
            if (correcoes.empty()) return false;
            break;
        }
        correcoes.push_back(correcao);
        // The limit is tested after the insertion, so the 999th correction is accepted and the
        // question about another one is no longer asked.
        if (int(correcoes.size()) >= MaximoCorrecoes) break;
        if (!Tools->Confirma(titulo, Linhas({QStringLiteral("%1 correção(ões) nesta carta.").arg(correcoes.size()),
                                             QString(), QStringLiteral("Acrescentar OUTRA correção?")})))
            break;
    }

    QString resumo;
    for (size_t i = 0; i < correcoes.size(); ++i) {
        const TCorrecaoCT& c = correcoes[i];
        // Item 0 is left out of the summary. Correction 1 with group ide, field xMunIni and value
        // ABC gives "1) ide.xMunIni = ABC"; correction 2 with group rem, field xNome, item 3 and
        // the same value gives "2) rem.xNome (item 3) = ABC".
        if (c.NroItem < 1)
            resumo += QStringLiteral("%1) %2.%3 = %4").arg(i + 1).arg(c.Grupo, c.Campo, c.Valor);
        else
            resumo += QStringLiteral("%1) %2.%3 (item %4) = %5").arg(i + 1).arg(c.Grupo, c.Campo).arg(c.NroItem).arg(c.Valor);
        // Every correction ends with a line break, and the trim after the loop removes the last
        // one.
        resumo += Quebra;
    }
    resumo = resumo.trimmed();
    // This second confirmation shows the corrections as they will be sent. Refusing it discards
    // everything typed, and nothing reaches the bridge.
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Confirma a %1ª carta de correção do CT-e nº %2?")
                                             .arg(carta)
                                             .arg(ct->GetNCT()),
                                         QString(), resumo})))
        return false;

    QString mensagem;
    const bool ok =
        OperaNaRede(Carregando(), QStringLiteral("Enviando a carta de correção..."), mensagem, [&](QString& m) {
            const auto ponte = PonteCT();
            return ponte && ponte->CartaCorrecaoCTe(id, correcoes, m);
        });
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("Carta de correção REGISTRADA na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

// ---------------------------------------------------------------- documentos e arquivos

bool TCTController::ImprimeEvento(int id, int idEvento, int tipo)
{
    // The three identifiers are captured by value, so the lambda does not depend on this method's
    // arguments. OperaOuAvisa receives the title for the warning it may show.
    return OperaOuAvisa(QStringLiteral("Documento do evento"), [=](QString& mensagem) {
        const auto ponte = PonteCT();
        return ponte && ponte->ImprimeEventoCTe(id, idEvento, tipo, mensagem);
    });
}

bool TCTController::ExportaEvento(int id, int idEvento, int tipo)
{
    return ExportaParaPastaEscolhida(QStringLiteral("o evento"), Carregando(),
                                     [=](const QString& pasta, QString& mensagem) {
                                         const auto ponte = PonteCT();
                                         return ponte && ponte->ExportaEventoCTe(id, idEvento, tipo, pasta, mensagem);
                                     });
}

bool TCTController::Exporta(int id)
{
    const QString titulo = QStringLiteral("Exportação do CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    // Only the draft is refused at this point; for all other situations it is up to the bridge to
    // say whether there is something to export.
    if (ct->GetSITUACAO() == scRascunho) {
        // O rascunho ainda não tem XML: ele nasce na transmissão.
        Tools->Aviso(titulo,
                     Linhas({QStringLiteral("O CT-e nº %1 é um RASCUNHO: ainda não foi transmitido, então não tem XML nem "
                                            "DACTE para exportar.")
                                 .arg(ct->GetNCT()),
                             QString(),
                             QStringLiteral("Transmita o CT-e; depois de autorizado, o XML e o PDF ficam disponíveis para "
                                            "exportar.")}));
        return false;
    }
    return ExportaParaPastaEscolhida(QStringLiteral("o CT-e"), Carregando(), [id](const QString& pasta, QString& mensagem) {
        const auto ponte = PonteCT();
        return ponte && ponte->ExportaCTe(id, pasta, mensagem);
    });
}

bool TCTController::Clona(int id, int& novoId)
{
    // Zeroed before any exit, so a CT-e that was not found or a refused confirmation leaves the
    // caller with 0 and not with an old ID.
    novoId = 0;
    const QString titulo = QStringLiteral("Clonar CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Clonar o CT-e nº %1 (série %2, modelo %3)?")
                        .arg(ct->GetNCT())
                        .arg(ct->GetSERIE())
                        .arg(ct->GetMODELO()),
                    QString(),
                    QStringLiteral("Nasce um RASCUNHO novo, com o PRÓXIMO número da sua numeração, trazendo as cinco"),
                    QStringLiteral("partes (tomador, remetente, destinatário, expedidor e recebedor), os componentes do"),
                    QStringLiteral("valor da prestação, a carga, os documentos transportados e os anteriores, o ICMS e o"),
                    QStringLiteral("IBS/CBS exatamente como estão."), QString(),
                    QStringLiteral("Não vem nada do documento original: chave, protocolo, XML, situação e os eventos"),
                    QStringLiteral("ficam só nele."), QString(),
                    QStringLiteral("As DATAS da viagem, os valores e a carga vêm como estão — confira antes de "
                                   "transmitir.")})))
        return false;
    // The model does the copying and fills novoId. The object loaded above serves only the
    // confirmation text.
    if (NovoCTModel()->clona(id, novoId)) return true;
    Tools->Aviso(titulo, QStringLiteral("O CT-e não foi clonado!"));
    return false;
}

bool TCTController::EnviaEmail(int id)
{
    const QString titulo = QStringLiteral("Envio por e-mail");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    if (ct->GetSITUACAO() != scAutorizado) {
        Tools->Aviso(titulo, QStringLiteral("Só dá para enviar por e-mail o CT-e AUTORIZADO!"));
        return false;
    }
    // The tomador's e-mail is only a suggestion: the user can change it, and the change is used
    // for this message without being written to the CT-e.
    QString endereco = ct->GetTOMA_EMAIL().trimmed();
    if (!Tools->InputTexto(QStringLiteral("E-mail do destinatário do CT-e nº %1").arg(ct->GetNCT()), endereco, false,
                           false, false))
        return false;
    // Trimmed again because the user may have edited the text since the first trim.
    endereco = endereco.trimmed();
    QString mensagem;
    const bool ok = OperaNaRede(Carregando(), QStringLiteral("Enviando o CT-e nº %1 por e-mail...").arg(ct->GetNCT()), mensagem, [&](QString& m) {
        const auto ponte = PonteCT();
        return ponte && ponte->EnviaEmailCTe(id, endereco, m);
    });
    // The success text comes whole from the bridge, unlike the cancellation and the correction
    // letter, which put a line of their own before it.
    if (ok) Tools->Sucesso(mensagem);
    else Tools->Aviso(titulo, mensagem);
    return ok;
}
