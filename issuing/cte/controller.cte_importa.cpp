// Importação de XMLs de CT-e próprios pelo controlador de CT-e: escolha dos
// arquivos, confirmação, um modelo de importação por arquivo e um relatório
// só, com uma linha por arquivo e as observações do lote.
#include "issuing/cte/controller.cte.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "issuing/cte/model.cte_importa.h"
#include "issuing/nfe/model.nf_comum.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

namespace {

const QString Quebra = QStringLiteral("\r\n");
const QString TituloImportacao = QStringLiteral("Importar XMLs de CT-e");

// Camada "Carregando" enquanto o objeto vive (desligada também quando passa exceção).
class TCarregandoImportacao {
public:
    // JanelaCT() is tested before each use, so with no window registered the import still runs,
    // only without the overlay.
    explicit TCarregandoImportacao(const QString& titulo)
    {
        if (JanelaCT()) JanelaCT()->Carregando(true, titulo);
    }
    // A destructor is noexcept by default, so an exception escaping from here would end the
    // program, even more surely while another one is unwinding the stack. That is why whatever the
    // window throws is swallowed.
    ~TCarregandoImportacao()
    {
        try {
            if (JanelaCT()) JanelaCT()->Carregando(false, QString());
        } catch (...) {
        }
    }
    // A copy would have its own destructor and would turn the overlay off while the import that
    // opened it is still running.
    TCarregandoImportacao(const TCarregandoImportacao&) = delete;
    TCarregandoImportacao& operator=(const TCarregandoImportacao&) = delete;
};

} // namespace

// Returns true when at least one CT-e entered, even if other files were refused; false covers a
// cancelled choice, a declined question and a batch in which nothing entered. The modelo argument
// does not filter: a CT-e of the other model is imported all the same, and is only counted so that
// the report can say why the listing does not show it.
bool TCTController::ImportaXML(int modelo)
{
    QStringList arquivos;
    if (!Tools->SelecionaArquivos(TituloImportacao, QStringLiteral("XML do CT-e|*.xml|Todos os arquivos|*.*"), arquivos) ||
        arquivos.isEmpty())
        return false;
    const int total = int(arquivos.size());
    const QStringList pergunta = {
        QStringLiteral("Importar %1 arquivo(s)?").arg(total),
        QString(),
        QStringLiteral("Só entra o CT-e emitido por VOCÊ, recuperado como está na SEFAZ: mesma chave,"),
        QStringLiteral("mesma série, mesmo número, mesmo protocolo e mesma situação."),
        QStringLiteral("CT-e de TERCEIRO é recusado — ele se informa como documento anterior, na aba"),
        QStringLiteral("própria do cadastro do seu CT-e."),
        QString(),
        QStringLiteral("Só entra documento autorizado ou cancelado na SEFAZ, e chave que já está"),
        QStringLiteral("cadastrada é recusada."),
        QString(),
        QStringLiteral("Atenção: o CT-e cancelado quase sempre entra como AUTORIZADO, porque o XML"),
        QStringLiteral("guardado é o da autorização. Use o Consultar depois para trazer a situação"),
        QStringLiteral("real e os eventos da SEFAZ."),
    };
    if (!Tools->Confirma(TituloImportacao, pergunta.join(Quebra))) return false;

    // Only importados and recusados split the files; terceiros is a part of recusados, and
    // outroModelo, tomadorCopiado and outroMes are parts of importados that may overlap.
    int importados = 0, recusados = 0, terceiros = 0, outroModelo = 0, tomadorCopiado = 0, outroMes = 0;
    // A listagem abre no mês de hoje no estado da empresa (as datas gravadas são as de lá).
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    // Uma linha por arquivo; a do evento de cancelamento escolhido junto com
    // o seu CT-e só se decide no fim, quando se sabe se ele entrou com o CT-e.
    QStringList linhasArquivo(total);
    // Positions in arquivos, not names, so that the final pass can rewrite the right entry of
    // linhasArquivo.
    QList<int> soCancelamento;
    QHash<QString, int> cancelamentoLido; // arquivo de cancelamento aceito -> nº do CT-e
    QHash<QString, bool> cteDaLista;      // chave de um CT-e desta lista -> entrou
    QHash<QString, int> numeroDaLista;    // chave de um CT-e desta lista -> nº
    {
        // The inner block exists for this object: its closing brace takes the overlay down before
        // any report box opens.
        TCarregandoImportacao carregando(QStringLiteral("Importando os XMLs..."));
        for (int i = 0; i < total; ++i) {
            const QString nome = QFileInfo(arquivos[i]).fileName();
            if (JanelaCT()) JanelaCT()->DetalheCarregando(QStringLiteral("Arquivo %1 de %2: %3").arg(i + 1).arg(total).arg(nome));
            // Lets the window repaint between files, since the loop runs on the calling thread.
            // User input is left out so that a click cannot start another action in the middle of
            // the batch.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            TRetornoImportCT retorno;
            try {
                // A fresh model for each file keeps anything held from one XML out of the next.
                auto importador = NovoCTImportModel();
                importador->LimpaRetorno(retorno);
                importador->ImportaArquivo(arquivos[i], retorno);
            } catch (const std::exception& e) {
                // The import may have filled part of retorno before throwing, so it is reset
                // before the message goes in. The file then counts as refused and the loop goes on
                // with the next one.
                NovoCTImportModel()->LimpaRetorno(retorno);
                retorno.Mensagem = QStringLiteral("Erro inesperado: ") + TextoErro(e);
            }
            // The final pass looks this up by absoluteFilePath(), so a match needs
            // ArquivoCancelamento written in that same form.
            if (retorno.Sucesso && !retorno.ArquivoCancelamento.isEmpty())
                cancelamentoLido.insert(retorno.ArquivoCancelamento, retorno.Numero);
            if (retorno.SoCancelamento) {
                soCancelamento << i;
                // Parks key and message in the line's own slot until the final pass splits them at
                // the first bar. A bar inside the message does no harm, and an empty key simply
                // leaves the bar in first place.
                linhasArquivo[i] = retorno.Chave + QLatin1Char('|') + retorno.Mensagem;
                continue;
            }
            if (!retorno.Chave.isEmpty()) {
                // Once true, it stays true: if the first copy of a key enters and a second copy is
                // refused as a duplicate, true || false keeps the CT-e marked as entered.
                cteDaLista[retorno.Chave] = cteDaLista.value(retorno.Chave) || retorno.Sucesso;
                numeroDaLista[retorno.Chave] = retorno.Numero;
            }
            if (retorno.Sucesso) {
                ++importados;
                if (retorno.Modelo != modelo) ++outroModelo;
                if (retorno.TomadorCopiado) ++tomadorCopiado;
                const QDate emissao = retorno.DataEmissao;
                // The year is compared too, so January of last year is another month; an invalid
                // date also counts as one.
                if (!emissao.isValid() || emissao.year() != hoje.year() || emissao.month() != hoje.month()) ++outroMes;
            } else {
                ++recusados;
                if (retorno.Terceiro) ++terceiros;
            }
            // The three texts go in one arg() call, which substitutes in a single pass, so a file
            // name containing something like %3 is not taken for a placeholder.
            linhasArquivo[i] = QStringLiteral("%1 %2: %3")
                                   .arg(retorno.Sucesso ? QStringLiteral("OK    ") : QStringLiteral("RECUSADO "), nome,
                                        retorno.Mensagem);
        }
    }
    // Runs after the whole loop because a cancellation may come before its CT-e in the chosen
    // list.
    for (const int i : soCancelamento) {
        const QString nome = QFileInfo(arquivos[i]).fileName();
        const auto lido = cancelamentoLido.constFind(QFileInfo(arquivos[i]).absoluteFilePath());
        // This case touches no counter: a CT-e chosen with its cancellation file reports 1
        // importado, 0 recusados, de 2 arquivos.
        if (lido != cancelamentoLido.constEnd()) {
            linhasArquivo[i] = QStringLiteral("OK     %1: Cancelamento lido junto com o CT-e nº %2.").arg(nome).arg(*lido);
        } else {
            ++recusados;
            const qsizetype barra = linhasArquivo[i].indexOf(QLatin1Char('|'));
            const QString chave = linhasArquivo[i].left(barra);
            QString motivo = linhasArquivo[i].mid(barra + 1);
            // O CT-e desta chave veio nesta mesma lista: a linha diz o que
            // houve com ele, em vez de mandar importar o que já se importou.
            if (!chave.isEmpty() && cteDaLista.contains(chave)) {
                // Only the reason changes here; the file was already counted as refused, whether
                // or not its CT-e entered.
                motivo = cteDaLista.value(chave)
                             ? QStringLiteral("Este arquivo é o cancelamento do CT-e nº %1, importado agora por outro "
                                              "arquivo desta lista, mas não entrou com ele: o CT-e está no sistema sem "
                                              "o cancelamento. Consulte o CT-e na SEFAZ pela listagem para trazer a "
                                              "situação dele.")
                                   .arg(numeroDaLista.value(chave))
                             : QStringLiteral("Este arquivo é o cancelamento do CT-e nº %1, que foi recusado acima: o "
                                              "cancelamento só entra junto com o seu CT-e.")
                                   .arg(numeroDaLista.value(chave));
            }
            linhasArquivo[i] = QStringLiteral("RECUSADO  %1: %2").arg(nome, motivo);
        }
    }
    QString linhas;
    // Each line brings its own leading break, which together with the one after the summary leaves
    // a blank line above the list.
    for (const QString& l : linhasArquivo) linhas += Quebra + l;
    if (outroModelo > 0)
        linhas += Quebra + Quebra +
                  QStringLiteral("Atenção: %1 CT-e entrou(aram) no OUTRO modelo e não aparece(m) nesta listagem. Abra a "
                                 "listagem do outro modelo para vê-lo(s).")
                      .arg(outroModelo);
    if (tomadorCopiado > 0)
        linhas += Quebra + Quebra +
                  QStringLiteral("Atenção: em %1 CT-e o tomador foi COPIADO da parte indicada no XML (remetente, "
                                 "expedidor, recebedor ou destinatário), porque o documento foi emitido sem o grupo do "
                                 "tomador. Confira no cadastro.")
                      .arg(tomadorCopiado);
    if (outroMes > 0)
        linhas += Quebra + Quebra +
                  QStringLiteral("Atenção: esta listagem abre no MÊS CORRENTE. O CT-e importado com data de emissão de ") +
                  QStringLiteral("outro mês entrou no banco — mude o PERÍODO da tela, ou use as setas ao lado dele, ") +
                  QStringLiteral("para vê-lo.");
    const QString relatorio = QStringLiteral("%1 importado(s), %2 recusado(s) — %3 por ser de terceiro — de %4 arquivo(s).")
                                  .arg(importados)
                                  .arg(recusados)
                                  .arg(terceiros)
                                  .arg(total) +
                              Quebra + linhas;
    if (importados == 0) {
        Tools->Aviso(TituloImportacao, relatorio);
        return false;
    }
    // Com um arquivo recusado, o lote não é um sucesso: a caixa é de aviso.
    if (recusados > 0) Tools->Aviso(TituloImportacao, relatorio);
    else Tools->Sucesso(relatorio);
    return true;
}
