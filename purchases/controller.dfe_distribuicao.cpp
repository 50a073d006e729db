/*
 * Carries out the user's actions on the fiscal documents that SEFAZ distributes against the
 * company's CNPJ, from fetching them to turning one into a stock entry. The longer actions check
 * the ids or the row, ask for confirmation, work through Dox or a model under a progress panel,
 * then report and return a flag. A document that arrives as a summary needs a manifestation and
 * its full XML before it can be imported, printed or exported. The controller keeps no state
 * between calls, so rows are read again through a newly obtained model.
 */
#include "purchases/controller.dfe_distribuicao.h"

#include "purchases/dbo.dfe_retorno.h"
#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "purchases/dbo.dfe_retorno.h"
#include "purchases/model.dfe_distribuicao.h"
#include "purchases/model.entrada_xml.h"

#include <QCoreApplication>
#include <QThread>

namespace {

const QString Quebra = QStringLiteral("\r\n");
// Must stay below Quebra: objects at namespace scope are built in the order they appear in the
// file, and this one is concatenated from the other.
const QString Paragrafo = Quebra + Quebra;

// An empty entry in the list becomes a blank line, which is how the dialogs below separate their
// blocks of text.
QString Linhas(const QStringList& linhas)
{
    return linhas.join(Quebra);
}

// A camada "Carregando" da janela principal enquanto vive; some em qualquer
// saída, também numa exceção.
class TCarregando {
public:
    // Shows the panel at once as 0 of 0, before the first document or any network reply gives a
    // real position.
    explicit TCarregando(const QString& titulo) : FTitulo(titulo) { Mostra(0, 0, QString()); }
    ~TCarregando()
    {
        // Destructors are implicitly noexcept, so an exception leaving this one would terminate
        // the program, even while another error is already unwinding the stack.
        try {
            if (IPainelCarregando* p = PainelCarregando()) p->MostraProgresso(0, 0, QString(), QString());
        } catch (...) {
        }
    }
    // Chamada também de dentro do trabalho que roda fora da thread da janela
    // (EsperaForaDaJanela): o painel é da janela, e a posição vai para lá.
    void Mostra(int total, int posicao, const QString& texto)
    {
        QCoreApplication* app = QCoreApplication::instance();
        // Off the window's thread the update is posted to the application's event loop. The lambda
        // copies the numbers and texts because it may run after this call has returned, and it
        // looks the panel up only once it is on the window's thread.
        if (app && QThread::currentThread() != app->thread()) {
            QMetaObject::invokeMethod(
                app,
                [total, posicao, titulo = FTitulo, texto] {
                    if (IPainelCarregando* p = PainelCarregando()) p->MostraProgresso(total, posicao, titulo, texto);
                },
                Qt::QueuedConnection);
            return;
        }
        if (IPainelCarregando* p = PainelCarregando()) p->MostraProgresso(total, posicao, FTitulo, texto);
        // Lets the panel repaint when the work itself occupies the window's thread. User input is
        // held back meanwhile, so a click cannot start a second action in the middle of this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // A copy would clear the panel in its own destructor while the original was still reporting
    // progress.
    TCarregando(const TCarregando&) = delete;
    TCarregando& operator=(const TCarregando&) = delete;

private:
    QString FTitulo;
};

// The texts are raw UTF-8 with accents, so they must go through QString::fromUtf8 before they are
// shown.
struct TTipoManifestacao {
    int Codigo;
    const char* Legenda;
    const char* Explicacao;
};

// Codigo is the value Manifestar receives and the one BaixarXML compares with the row's
// Manifestacao. A new entry here also needs a decision in Manifestar on whether it asks for a
// reason and whether it tries to download the XML.
const TTipoManifestacao TiposManifestacao[] = {
    {200, "Confirmar a operação",
     "CONFIRMAÇÃO DA OPERAÇÃO: você declara que a compra aconteceu e que a mercadoria é sua. É definitiva — depois "
     "dela não cabe desconhecer."},
    {210, "Dar Ciência",
     "CIÊNCIA DA OPERAÇÃO: você apenas declara que soube da existência da nota, sem dizer se concorda com ela. É o "
     "passo que faz a SEFAZ liberar o XML completo, e não impede confirmar ou rejeitar depois."},
    {220, "Rejeitar", "DESCONHECIMENTO DA OPERAÇÃO: você declara à SEFAZ que esta nota NÃO é sua. É definitiva."},
    {240, "Operação não realizada",
     "OPERAÇÃO NÃO REALIZADA: a nota é sua, mas o negócio não se completou (devolução na porta, recusa da "
     "entrega). É definitiva."},
};

// The pointer refers to the constant table and stays valid for the whole run. An unknown code
// gives nullptr, which the caller has to test before using it.
const TTipoManifestacao* TipoManifestacao(int codigo)
{
    for (const auto& t : TiposManifestacao)
        if (t.Codigo == codigo) return &t;
    return nullptr;
}

// Text that is not a number, or does not fit an int, converts to 0 and is dropped along with zero
// and negative ids. Duplicates and order are kept: " 12 ", "abc", "-3", "12" becomes 12, 12.
QList<int> IdsDaLista(const QStringList& ids)
{
    QList<int> lista;
    for (const QString& t : ids) {
        const int id = t.trimmed().toInt();
        if (id > 0) lista << id;
    }
    return lista;
}

class TDFeController final : public IDFeController {
public:
    bool Buscar() override;
    bool Manifestar(const QStringList& ids, int manifestacao) override;
    bool BaixarXML(const QStringList& ids) override;
    bool Importar(int id) override;
    bool AdicionarPorChave(int& id) override;
    bool Excluir(int id) override;
    void ImprimirDanfe(int id) override;
    bool Exportar(int id) override;
};

// A false result covers a blocked search, a cancelled question and a failure, but also a
// successful search that brought neither new nor refused documents, since the list on screen then
// has nothing to reread.
bool TDFeController::Buscar()
{
    const QString legenda = QStringLiteral("Buscar na SEFAZ");
    QDateTime proxima;
    QString mensagem;
    // Asked before the confirmation, so the user does not agree to a search that may not run yet.
    if (!Dox->DistribuicaoLiberada(proxima, mensagem)) {
        Tools->Aviso(legenda, mensagem);
        return false;
    }
    if (!Tools->Confirma(
            legenda,
            Linhas({QStringLiteral("Buscar os documentos emitidos contra o seu CNPJ?"), QString(),
                    QStringLiteral("A SEFAZ entrega em LOTES e o sistema varre até o fim da fila. A primeira busca "
                                   "pode"),
                    QStringLiteral("demorar: ela traz todo o histórico que ainda está disponível lá."), QString(),
                    QStringLiteral("O que chega é o RESUMO da nota — cabeçalho, sem itens. O XML completo, que é o "
                                   "que dá"),
                    QStringLiteral("entrada no estoque, só nasce depois da Ciência.")})))
        return false;
    // Declared outside the block because it is read after the block ends. The block closes the
    // progress panel before any result dialog opens, and the lambda may fill r by reference
    // because the wait lasts until the work is done.
    TRetornoDFe r;
    {
        const QString espera = QStringLiteral("Buscando os documentos na SEFAZ...");
        TCarregando carregando(espera);
        EsperaForaDaJanela(espera, [&r] { Dox->ConsultaDistribuicao(r); });
    }
    // A compra já lançada no estoque cuja nota a SEFAZ cancelou: dito na hora.
    const QString semValer = EntradaXml::AvisoNoEstoqueSemValer();
    // The stock warning was gathered before this test, so it reaches the user even when the search
    // failed.
    if (!r.Sucesso) {
        Tools->Aviso(legenda, semValer.isEmpty() ? r.Mensagem : r.Mensagem + Paragrafo + semValer);
        return false;
    }
    QString texto = Linhas(
        {QStringLiteral("%1 documento(s) em %2 lote(s) — %3 novo(s).").arg(r.Documentos).arg(r.Lotes).arg(r.Novos),
         QStringLiteral("   Resumos: %1 · Notas completas: %2 · Eventos: %3")
             .arg(r.Resumos)
             .arg(r.NotasCompletas)
             .arg(r.Eventos),
         QStringLiteral("NSU %1 de %2.").arg(r.UltNSU).arg(r.MaxNSU)});
    if (r.FilaEmDia)
        texto += Paragrafo + QStringLiteral("Fila em dia. A SEFAZ só aceita a próxima consulta às %1 — é a regra de "
                                            "uma por hora quando não há documento novo.")
                                 .arg(r.ProximaConsulta.toString(QStringLiteral("hh:mm")));
    if (!r.Recusas.isEmpty()) texto += Paragrafo + TextoRecusasDFe(r.Recusas);
    if (r.Resumos > 0)
        texto += Paragrafo + QStringLiteral("RESUMO não tem itens. Para a nota virar entrada de estoque, dê a Ciência "
                                            "nela: é a ")
                 + QStringLiteral("manifestação que faz a SEFAZ liberar o XML completo.");
    // Os recusados também entram na lista (como recusados).
    const bool releLista = r.Novos > 0 || !r.Recusas.isEmpty();
    // Only the kind of dialog changes here: the same summary goes out as a warning instead of a
    // success, and the result still depends on whether the list changed.
    if (!semValer.isEmpty()) {
        Tools->Aviso(legenda, texto + Paragrafo + semValer);
        return releLista;
    }
    Tools->Sucesso(texto);
    return releLista;
}

// Sends one manifestation code for the selected documents, one by one, and sums up the outcome. A
// partial result counts as true so the list is reread: with 3 documents, 2 accepted and 1 refused,
// the text says 2 manifested and 1 failed of 3.
bool TDFeController::Manifestar(const QStringList& ids, int manifestacao)
{
    const QList<int> lista = IdsDaLista(ids);
    // The filtered list is tested as well, because a selection can hold texts and still yield no
    // usable id.
    if (ids.isEmpty() || lista.isEmpty()) {
        Tools->Aviso(QStringLiteral("Manifestação"), QStringLiteral("Selecione ao menos um documento."));
        return false;
    }
    const TTipoManifestacao* tipo = TipoManifestacao(manifestacao);
    if (!tipo) return false;
    const QString legenda = QString::fromUtf8(tipo->Legenda);
    QString motivo;
    // Only these two codes ask for a reason, and the single text typed is sent with every document
    // in the selection. For the others motivo goes on empty. Cancelling the box ends the action
    // before anything is sent.
    if (manifestacao == 220 || manifestacao == 240) {
        if (!Tools->InputMemo(QStringLiteral("Motivo (de 15 a 255 caracteres)"), motivo, 15, 255)) return false;
    }
    const int total = int(lista.size());
    if (!Tools->Confirma(legenda, Linhas({QStringLiteral("Manifestar %1 documento(s)?").arg(total), QString(),
                                          QString::fromUtf8(tipo->Explicacao), QString(),
                                          QStringLiteral("A manifestação vai para a SEFAZ e NÃO tem volta pelo "
                                                         "sistema.")})))
        return false;

    int manifestados = 0, falhas = 0, completos = 0;
    QString detalhes;
    // Used inside the loop only to find the sender's name for a failure line.
    auto modelo = NovoDFeModel();
    {
        const QString espera = legenda + QStringLiteral("...");
        TCarregando carregando(espera);
        // The counters and the text are plain locals changed through references, without a lock.
        // That holds because this thread reads them only after the wait has returned.
        EsperaForaDaJanela(espera, [&] {
            for (int i = 0; i < total; ++i) {
                const int id = lista[i];
                // The position counts documents already handled while the text names the current
                // one: the first of 3 shows position 0 and "Documento 1 de 3".
                carregando.Mostra(total, i, QStringLiteral("Documento %1 de %2...").arg(i + 1).arg(total));
                // The try sits inside the loop so that an exception ends only this document's turn
                // and the remaining ones are still sent.
                try {
                    QString mensagem;
                    if (Dox->ManifestaDestinatario(id, manifestacao, motivo, mensagem)) {
                        ++manifestados;
                        // Confirmation and Ciência are the codes after which the full XML can be
                        // released, so it is requested right away. Not getting it yet is no
                        // failure: the message in m is dropped and the summary explains how to ask
                        // again.
                        if (manifestacao == 200 || manifestacao == 210) {
                            QString m;
                            if (Dox->BaixaXMLCompleto(id, m)) ++completos;
                        }
                    } else {
                        ++falhas;
                        TDocumentoDFe d;
                        modelo->busca(id, d);
                        const QString nome = d.RazaoEmit.trimmed().isEmpty()
                                                 ? QStringLiteral("Documento %1").arg(id)
                                                 : d.RazaoEmit.trimmed();
                        // Both values go in through a single arg call, which replaces them in one
                        // pass. With chained calls, a company name containing "%2" would be taken
                        // for the next marker and swallow the message.
                        detalhes += Quebra + QStringLiteral("FALHOU  %1: %2").arg(nome, mensagem);
                    }
                } catch (const std::exception& e) {
                    ++falhas;
                    detalhes += Quebra + QStringLiteral("FALHOU  Documento %1: %2").arg(id).arg(TextoErro(e));
                }
            }
        });
    }
    QString texto = QStringLiteral("%1 manifestado(s), %2 com falha de %3 documento(s).")
                        .arg(manifestados)
                        .arg(falhas)
                        .arg(total) +
                    Quebra + detalhes;
    // This paragraph and the next can appear together: with 3 accepted and 1 XML already
    // downloaded, the first speaks of that 1 and the second of the other 2.
    if (completos > 0)
        texto += Paragrafo + QStringLiteral("%1 nota(s) já vieram com o XML COMPLETO e podem ser importadas para o "
                                            "estoque.")
                                 .arg(completos);
    if (completos < manifestados && (manifestacao == 200 || manifestacao == 210))
        texto += Paragrafo + QStringLiteral("As demais ainda estão como resumo: o XML completo pode demorar a nascer "
                                            "na SEFAZ. ")
                 + QStringLiteral("Ele vem na próxima busca (F1), ou peça de novo pelo F9 - Baixar XML.");
    // A mixed result is shown as a success, with the failed documents listed in the text. The
    // warning is kept for when none was accepted.
    if (manifestados == 0) Tools->Aviso(legenda, texto);
    else Tools->Sucesso(texto);
    return manifestados > 0;
}

// Downloads the full XML for rows that are waiting for it. A processed id adds to one counter
// only: skipped, downloaded or still without XML. Of 5 ids with 2 skipped, 1 downloaded and 2 not
// yet released, the text reads 1, 2 and 2, and the result is true.
bool TDFeController::BaixarXML(const QStringList& ids)
{
    const QString legenda = QStringLiteral("Baixar XML");
    const QList<int> lista = IdsDaLista(ids);
    if (ids.isEmpty() || lista.isEmpty()) {
        Tools->Aviso(legenda, QStringLiteral("Selecione ao menos um documento."));
        return false;
    }
    const int total = int(lista.size());
    if (!Tools->Confirma(legenda,
                         Linhas({QStringLiteral("Pedir à SEFAZ o XML completo de %1 documento(s)?").arg(total), QString(),
                                 QStringLiteral("Vale para nota com Ciência ou Confirmação que ainda está como RESUMO. "
                                                "O que não estiver"),
                                 QStringLiteral("nesse caso é pulado sem consultar a SEFAZ.")})))
        return false;
    int baixados = 0, semXML = 0, pulados = 0;
    QString detalhes;
    auto modelo = NovoDFeModel();
    {
        const QString espera = QStringLiteral("Baixando o XML completo...");
        TCarregando carregando(espera);
        EsperaForaDaJanela(espera, [&] {
            for (int i = 0; i < total; ++i) {
                const int id = lista[i];
                TDocumentoDFe d;
                // Decided from the stored row alone, so an ineligible document costs no request to
                // SEFAZ. The row must exist, have Tipo 1, not be in Situacao 2 or 3, and carry a
                // Confirmation (200) or Ciência (210). The order matters too, since the fields of
                // d count only once busca has succeeded.
                if (!modelo->busca(id, d) || d.Tipo != 1 || d.Situacao == 2 || d.Situacao == 3
                    || (d.Manifestacao != 200 && d.Manifestacao != 210)) {
                    ++pulados;
                    continue;
                }
                carregando.Mostra(total, i, QStringLiteral("Documento %1 de %2...").arg(i + 1).arg(total));
                QString mensagem;
                bool ok = false;
                // An exception leaves ok false and puts its text in mensagem, so it is counted and
                // listed below just like an ordinary refusal.
                try {
                    ok = Dox->BaixaXMLCompleto(id, mensagem);
                } catch (const std::exception& e) {
                    mensagem = TextoErro(e);
                }
                if (ok) {
                    ++baixados;
                } else {
                    ++semXML;
                    // The access key stands in when the row has no sender name, so that the user
                    // can still tell which document the message is about.
                    const QString nome = d.RazaoEmit.trimmed().isEmpty() ? QStringLiteral("Chave ") + d.Chave
                                                                           : d.RazaoEmit.trimmed();
                    detalhes += Paragrafo + nome + QStringLiteral(":") + Quebra + mensagem;
                }
            }
        });
    }
    // Both at zero means that the whole selection was skipped and nothing was requested, which
    // calls for an explanation rather than a line of zeros.
    if (baixados == 0 && semXML == 0) {
        Tools->Aviso(legenda, Linhas({QStringLiteral("Nenhum dos documentos selecionados está esperando o XML "
                                                     "completo."),
                                      QStringLiteral("O XML só é pedido para nota com Ciência ou Confirmação que "
                                                     "ainda está como resumo.")}));
        return false;
    }
    QString texto =
        QStringLiteral("%1 baixado(s), %2 ainda sem XML, %3 pulado(s).").arg(baixados).arg(semXML).arg(pulados);
    if (baixados > 0)
        texto += Paragrafo + QStringLiteral("As notas baixadas já podem ser importadas para o estoque (F3).");
    texto += detalhes;
    // One downloaded XML is enough for true, because that row has changed and the list must be
    // reread, even if others in the selection got nothing.
    if (baixados > 0) {
        Tools->Sucesso(texto);
        return true;
    }
    Tools->Aviso(legenda, texto);
    return false;
}

// Turns one complete note into an entry on the XML entry screen, leaving stock untouched. The
// guards run from the cheapest to the most specific, each with its own advice, and the XML is
// loaded only after the row has passed them.
bool TDFeController::Importar(int id)
{
    const QString legenda = QStringLiteral("Importar para o estoque");
    if (id <= 0) {
        Tools->Aviso(legenda, QStringLiteral("Selecione um documento."));
        return false;
    }
    auto modelo = NovoDFeModel();
    TDocumentoDFe d;
    if (!modelo->busca(id, d)) {
        Tools->Aviso(legenda, QStringLiteral("Documento não encontrado."));
        return false;
    }
    // An id from 1 up means that the row is already tied to an entry, the link made at the end of
    // this method, so the same note does not go in twice.
    if (d.IDEntrada >= 1) {
        Tools->Aviso(legenda, Linhas({QStringLiteral("Esta nota já foi importada."),
                                      QStringLiteral("Ela está na tela de entrada de XML, esperando o lançamento no "
                                                     "estoque.")}));
        return false;
    }
    // Must come before the Tipo 2 test: a refused document would fail that one as well, and the
    // user would be told to give Ciência to something that has no note in it.
    if (d.Tipo == 5) {
        Tools->Aviso(legenda, QStringLiteral("Este documento foi RECUSADO na conferência (%1): não há nota nele para "
                                             "dar entrada.")
                                  .arg(d.MotivoRecusa));
        return false;
    }
    if (d.Tipo != 2) {
        Tools->Aviso(legenda, Linhas({QStringLiteral("Esta linha ainda é um RESUMO: cabeçalho sem itens, e não há o "
                                                     "que dar entrada."),
                                      QString(),
                                      QStringLiteral("Dê a Ciência nesta nota — é a manifestação que faz a SEFAZ "
                                                     "liberar o XML completo.")}));
        return false;
    }
    // A note may be complete and still be cancelled, so having the items is not enough to let it
    // in.
    if (d.Situacao == 3) {
        Tools->Aviso(legenda, QStringLiteral("Esta nota está CANCELADA na SEFAZ — a mercadoria dela não é sua."));
        return false;
    }
    // The XML is fetched apart from the row, so a row marked as complete may still come back
    // without one.
    const QString xml = modelo->xml(id);
    if (xml.trimmed().isEmpty()) {
        Tools->Aviso(legenda, Linhas({QStringLiteral("Esta linha está marcada como nota completa, mas o XML não está "
                                                     "guardado."),
                                      QStringLiteral("Rode a busca na SEFAZ de novo para trazê-lo.")}));
        return false;
    }
    if (!Tools->Confirma(
            legenda,
            Linhas({QStringLiteral("Importar a nota de %1?").arg(d.RazaoEmit), QString(),
                    QStringLiteral("A nota entra na tela de entrada de XML. Importar NÃO mexe no estoque nem em "
                                   "preço:"),
                    QStringLiteral("dar entrada é o segundo ato, depois de conferir os itens."), QString(),
                    QStringLiteral("O item que não casar com o seu cadastro entra PENDENTE, para você vincular,"),
                    QStringLiteral("cadastrar ou ignorar.")})))
        return false;
    TRetornoEntradaXml r;
    {
        // Unlike the SEFAZ calls, the import runs directly on the calling thread. The panel is
        // visible because its constructor processes the pending paint events first.
        TCarregando carregando(QStringLiteral("Importando a nota..."));
        NovoEntradaXmlModel()->importaDistribuido(xml, r);
    }
    if (!r.Sucesso) {
        Tools->Aviso(legenda, r.Mensagem);
        return false;
    }
    // Linked only after a successful import. A failed one leaves the row untied, so the user can
    // try it again.
    modelo->vinculaEntrada(id, r.ID);
    QString texto = r.Mensagem;
    // Items without a matching product do not make the import fail. The entry exists and the
    // result is true, but the user is told that it cannot reach the stock until they are resolved.
    if (r.Pendentes > 0)
        texto += Paragrafo + QStringLiteral("%1 item(ns) PENDENTE(s). A nota não dá entrada no estoque enquanto houver "
                                            "item sem produto: abra a tela de entrada de XML e resolva cada um.")
                                 .arg(r.Pendentes);
    Tools->Sucesso(texto);
    return true;
}

// Adds a summary row from a typed access key. The id is zeroed first and filled only at the very
// end, so a false result leaves 0 and the caller cannot position the grid on an old value.
bool TDFeController::AdicionarPorChave(int& id)
{
    id = 0;
    const QString legenda = QStringLiteral("Documento por chave");
    QString texto;
    if (!Tools->InputTexto(QStringLiteral("Chave de acesso (44 dígitos)"), texto, true, false, false)) return false;
    // The key is extracted from whatever was typed and then validated, so the model receives only
    // a key that passed the check.
    const QString chave = Dox->ExtraiChave(texto);
    if (!Dox->ValidaChave(chave, false)) {
        Tools->Aviso(legenda, QStringLiteral("Chave de acesso inválida."));
        return false;
    }
    bool jaExistia = false;
    const int novo = NovoDFeModel()->adicionaPorChave(chave, jaExistia);
    if (novo < 1) return false;
    // A repeated key is not an error: novo then identifies the row already in the list, and the
    // method still returns true so the grid can move to it.
    if (jaExistia)
        Tools->Aviso(legenda, QStringLiteral("Esta chave já estava na lista — a linha dela foi posicionada na grade."));
    else
        Tools->Sucesso(Linhas({QStringLiteral("Documento acrescentado."),
                               QStringLiteral("Ele entrou como resumo, sem XML: manifeste-o para dizer à SEFAZ o que "
                                              "fazer com ele.")}));
    id = novo;
    return true;
}

bool TDFeController::Excluir(int id)
{
    const QString legenda = QStringLiteral("Excluir");
    if (id <= 0) {
        Tools->Aviso(legenda, QStringLiteral("Selecione um documento."));
        return false;
    }
    if (!Tools->Confirma(legenda,
                         Linhas({QStringLiteral("Excluir este documento da lista?"), QString(),
                                 QStringLiteral("Some daqui, e só daqui: manifestação já enviada continua valendo na "
                                                "SEFAZ, e o"),
                                 QStringLiteral("documento volta a aparecer se ainda estiver na fila de "
                                                "distribuição.")})))
        return false;
    // True is returned only once the model has deleted the row, and a refusal at this point adds
    // no message of its own.
    if (!NovoDFeModel()->excluir(id)) return false;
    Tools->Sucesso(QStringLiteral("Documento excluído."));
    return true;
}

// O documento recusado na conferência não tem nota para imprimir nem
// exportar, e não se manifesta: o aviso diz isso, e não o caminho do resumo.
bool RecusaORecusado(const QString& legenda, IDFeModel& modelo, int id, const QString& acao)
{
    TDocumentoDFe d;
    // False also covers a row that was not found. It means that no refusal was shown, not that the
    // document is fit for use, so callers go on with their own checks.
    if (!modelo.busca(id, d) || d.Tipo != 5) return false;
    Tools->Aviso(legenda, Linhas({QStringLiteral("Este documento foi RECUSADO na conferência (%1): não há nota nele "
                                                 "para %2.")
                                      .arg(d.MotivoRecusa.trimmed(), acao),
                                  QStringLiteral("Ele fica na lista com o NSU e o motivo, para o suporte conferir o "
                                                 "que a SEFAZ entregou.")}));
    return true;
}

// Prints from the stored XML, with the refusal checked first so that its reason is shown instead
// of the advice about summaries. The method returns nothing, and a message appears only when
// something prevents the printing.
void TDFeController::ImprimirDanfe(int id)
{
    const QString legenda = QStringLiteral("DANFE");
    if (id <= 0) {
        Tools->Aviso(legenda, QStringLiteral("Selecione um documento."));
        return;
    }
    // The temporary model lives until the end of the full expression, so the reference passed to
    // the function is valid for the whole call.
    if (RecusaORecusado(legenda, *NovoDFeModel(), id, QStringLiteral("imprimir"))) return;
    const QString xml = NovoDFeModel()->xml(id);
    if (xml.trimmed().isEmpty()) {
        Tools->Aviso(legenda, Linhas({QStringLiteral("Este documento não tem XML guardado — resumo não vira DANFE."),
                                      QString(),
                                      QStringLiteral("Dê a Ciência na nota para a SEFAZ liberar o XML completo.")}));
        return;
    }
    QString mensagem;
    if (!Dox->ImprimeDANFeXML(xml, mensagem)) Tools->Aviso(legenda, mensagem);
}

// Writes the stored note to a folder the user picks. All checks on the document come before the
// folder dialog, so nobody chooses a destination for a note that cannot be exported.
bool TDFeController::Exportar(int id)
{
    const QString legenda = QStringLiteral("Exportar");
    if (id <= 0) {
        Tools->Aviso(legenda, QStringLiteral("Selecione um documento."));
        return false;
    }
    auto modelo = NovoDFeModel();
    // Kept beyond the existence check because its Situacao is needed for the export call at the
    // end.
    TDocumentoDFe d;
    if (!modelo->busca(id, d)) {
        Tools->Aviso(legenda, QStringLiteral("Documento não encontrado."));
        return false;
    }
    if (RecusaORecusado(legenda, *modelo, id, QStringLiteral("exportar"))) return false;
    const QString xml = modelo->xml(id);
    if (xml.trimmed().isEmpty()) {
        Tools->Aviso(legenda, Linhas({QStringLiteral("Este documento não tem XML guardado — resumo não se exporta."),
                                      QString(),
                                      QStringLiteral("Manifeste a nota (Ciência ou Confirmação) e baixe o XML completo "
                                                     "pelo F9.")}));
        return false;
    }
    QString pasta;
    if (!Tools->SelecionaPasta(QStringLiteral("Escolha a pasta para exportar a nota"), pasta, true)) return false;
    QString mensagem;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Exportando a nota..."));
        // A cancelled note (Situacao 3) is not blocked here as it is in Importar. It is exported
        // with the last argument set to true, which tells ExportaNota about the cancellation.
        ok = Dox->ExportaNota(xml, pasta, mensagem, d.Situacao == 3);
    }
    // Reported after the block so that the progress panel is gone before the dialog opens. On
    // success nothing is shown here and the caller learns it from the result.
    if (!ok) Tools->Aviso(legenda, mensagem);
    return ok;
}

} // namespace

// Each call builds a new controller, and callers see only the interface because the class is local
// to this file. As it holds no data, separate instances do not affect one another.
std::shared_ptr<IDFeController> NovoDFeController()
{
    return std::make_shared<TDFeController>();
}
