/*
 * Runs the user-facing flows of purchase notes: choosing XML files and importing them, posting a
 * note to stock, reversing that, deleting it, printing its DANFE and asking SEFAZ about it. The
 * flows that take an id first refuse one that is not positive, and the actions that change stock
 * or delete a note then ask for confirmation. The work itself goes to a model created for that
 * call, and the outcome comes back to the user as a success or a warning. The only state kept
 * between calls is the id given to DefinirID, which the screen-opening methods pass on, so it has
 * to be set before they run.
 */
#include "purchases/controller.entrada_xml.h"

#include "purchases/dbo.dfe_retorno.h"
#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "purchases/model.entrada_xml.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString QuebraLinha = QStringLiteral("\r\n");
const QString TituloImportar = QStringLiteral("Importar XMLs de compra");

// An empty string in the list becomes a blank line: "a", "", "b" gives a, an empty line and b. The
// dialogs below use QString() entries for that.
QString Linhas(const QStringList& linhas)
{
    return linhas.join(QuebraLinha);
}

class TEntradaXmlController final : public IEntradaXmlController {
public:
    void AbreLista() override { abre(TTelaId::EntradasXml); }
    void AbreItens() override { abre(TTelaId::EntradaXmlItens); }
    // Returns the controller itself so that the id and the opening can be chained, as in
    // DefinirID(7).AbreItens(). The id stays set for later openings until another call replaces
    // it; it starts at 0.
    IEntradaXmlController& DefinirID(int id) override
    {
        FID = id;
        return *this;
    }
    bool Importa() override;
    bool AdicionaEstoque(int id) override;
    bool EstornaEstoque(int id) override;
    bool Exclui(int id) override;
    void ImprimeDANFE(int id) override;
    bool ConsultaSefaz(int id) override;

private:
    void abre(TTelaId tela)
    {
        // Without a navigation object there is no screen to open, and the request ends quietly.
        // The id is handed over before AbreTela, so it is already in place when the screen opens.
        INavegacao* nav = Navegacao();
        if (!nav) return;
        nav->DefineIDTela(FID);
        nav->AbreTela(tela);
    }
    int FID = 0;
};

// Imports the files one by one, each with its own model and result, so a refused file does not
// stop the ones after it. The report gets one line per file, then a paragraph for each condition
// that needs attention. Returns false when the user cancels either dialog or when no file went in.
bool TEntradaXmlController::Importa()
{
    QStringList arquivos;
    if (!Tools->SelecionaArquivos(TituloImportar, QStringLiteral("XML da NF|*.xml|Todos os arquivos|*.*"), arquivos) ||
        arquivos.isEmpty())
        return false;
    if (!Tools->Confirma(
            TituloImportar,
            Linhas({QStringLiteral("Importar %1 arquivo(s)?").arg(arquivos.size()), QString(),
                    QStringLiteral("Entra a nota de COMPRA do fornecedor — a que tem a SUA loja como destinatário."),
                    QStringLiteral("Nota emitida por você é documento SEU de saída e é recusada aqui."), QString(),
                    QStringLiteral("Importar não mexe no estoque nem em preço: traz a nota para dentro. Dar entrada"),
                    QStringLiteral("é o segundo ato, depois de conferir os itens."), QString(),
                    QStringLiteral("O fornecedor é cadastrado na hora quando o CNPJ ainda não existe, e o item que"),
                    QStringLiteral("não casar com o seu cadastro entra PENDENTE, para você vincular, cadastrar ou"),
                    QStringLiteral("ignorar.")})))
        return false;

    // The first two counters split the files, so importados plus recusados equals total. The other
    // four count notes, not items, and only among the imported ones; a single note with a pending
    // item and no supplier adds to both comPendente and semFornecedor.
    int importados = 0, recusados = 0, comPendente = 0, comConferir = 0, comIgnorado = 0, semFornecedor = 0;
    QString relatorio;
    IPainelCarregando* painel = PainelCarregando();
    const QString tituloPainel = QStringLiteral("Importando os XMLs de compra...");
    const int total = int(arquivos.size());
    for (int i = 0; i < total; ++i) {
        const QString nome = QFileInfo(arquivos[i]).fileName();
        // The panel shows i files done out of total, while the text counts from 1: the first of
        // three files is position 0 and reads "Arquivo 1 de 3". The name goes in through the last
        // arg, so a percent sign in a file name is not taken for a placeholder.
        if (painel) painel->MostraProgresso(total, i, tituloPainel, QStringLiteral("Arquivo %1 de %2: %3").arg(i + 1).arg(total).arg(nome));
        // Lets the panel repaint while this loop holds the window's thread. User input is left
        // out, so a click cannot start another action in the middle of the import.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        auto modelo = NovoEntradaXmlModel();
        TRetornoEntradaXml retorno;
        // An exception from one file becomes a refusal with its text in the report. Without this
        // catch it would leave the loop, and the files already imported would go unreported.
        try {
            modelo->importaArquivo(arquivos[i], retorno);
        } catch (const std::exception& e) {
            modelo->limpaRetorno(retorno);
            retorno.Mensagem = QStringLiteral("Erro inesperado: ") + TextoErro(e);
        }
        QString situacao;
        if (retorno.Sucesso) {
            ++importados;
            if (retorno.Pendentes > 0) ++comPendente;
            if (retorno.Conferir > 0) ++comConferir;
            if (retorno.Ignorados > 0) ++comIgnorado;
            if (retorno.IDFornecedor == 0) ++semFornecedor;
            situacao = QStringLiteral("OK    ");
        } else {
            ++recusados;
            situacao = QStringLiteral("RECUSADO ");
        }
        // The three values go in with a single arg call, which replaces all the markers in one
        // pass; text such as %1 inside a file name or message stays as it is. The line break comes
        // first, which also leaves a blank line under the summary that is put on top later.
        relatorio += QuebraLinha + QStringLiteral("%1 %2: %3").arg(situacao, nome, retorno.Mensagem);
    }
    // The empty title and zero total take the panel away before the report dialog opens.
    if (painel) painel->MostraProgresso(0, 0, QString(), QString());

    const QString paragrafo = QuebraLinha + QuebraLinha;
    if (comPendente > 0)
        relatorio += paragrafo + QStringLiteral("%1 nota(s) com item PENDENTE. Nenhuma delas dá entrada no estoque "
                                                "enquanto houver item sem produto: abra os itens e vincule, cadastre "
                                                "ou ignore cada um.")
                                     .arg(comPendente);
    if (comConferir > 0)
        relatorio += paragrafo + QStringLiteral("%1 nota(s) com item para CONFERIR: o fornecedor mudou a forma de "
                                                "venda e o fracionamento aprendido NÃO foi aplicado — o item entrou "
                                                "como veio na nota.")
                                     .arg(comConferir);
    if (comIgnorado > 0)
        relatorio += paragrafo + QStringLiteral("%1 nota(s) com item que entrou IGNORADO: CFOP que não é de compra "
                                                "(conserto, comodato, remessa, demonstração, consignação, vasilhame, "
                                                "serviço) ou item que você já ignorou antes deste fornecedor. Item "
                                                "ignorado NÃO vai para o estoque e não trava a nota — abra os itens e "
                                                "desmarque o que for compra de verdade.")
                                     .arg(comIgnorado);
    if (semFornecedor > 0)
        relatorio += paragrafo + QStringLiteral("%1 nota(s) ficaram SEM fornecedor. A entrada funciona assim mesmo, "
                                                "mas a nota não fica amarrada a ninguém no seu cadastro.")
                                     .arg(semFornecedor);
    // The summary can only be written once the loop has the totals, so it is placed in front of
    // the text already built. With five files and two refusals it reads "3 importado(s), 2
    // recusado(s) de 5 arquivo(s)."
    relatorio = QStringLiteral("%1 importado(s), %2 recusado(s) de %3 arquivo(s).")
                    .arg(importados)
                    .arg(recusados)
                    .arg(total) +
                QuebraLinha + relatorio;
    // One imported note is enough for the success dialog and a true result, even when other files
    // were refused; the refusals are still listed in the same text.
    if (importados > 0) Tools->Sucesso(relatorio);
    else Tools->Aviso(TituloImportar, relatorio);
    return importados > 0;
}

bool TEntradaXmlController::AdicionaEstoque(int id)
{
    const QString titulo = QStringLiteral("Entrada no estoque");
    if (id <= 0) {
        Tools->Aviso(titulo, QStringLiteral("Selecione uma nota."));
        return false;
    }
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Dar entrada no estoque dos itens desta nota?"), QString(),
                    QStringLiteral("Para cada item vinculado e não ignorado:"),
                    QStringLiteral("   • a quantidade é SOMADA ao estoque do produto;"),
                    QStringLiteral("   • o CUSTO do produto passa a ser o desta nota (o anterior fica na auditoria)."),
                    QString(),
                    QStringLiteral("Depois disso a nota fica TRAVADA para edição — para mexer nos itens de novo, é"),
                    QStringLiteral("preciso estornar.")})))
        return false;
    // False here covers a failed posting as well as the refusals above, and this method adds no
    // message of its own for the failure.
    const bool ok = NovoEntradaXmlModel()->adicionaEstoque(id);
    if (ok) Tools->Sucesso(QStringLiteral("Entrada lançada no estoque."));
    return ok;
}

bool TEntradaXmlController::EstornaEstoque(int id)
{
    const QString titulo = QStringLiteral("Estorno da entrada");
    if (id <= 0) {
        Tools->Aviso(titulo, QStringLiteral("Selecione uma nota."));
        return false;
    }
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Estornar a entrada desta nota?"), QString(),
                    QStringLiteral("A quantidade de cada item é RETIRADA do estoque do produto e a nota volta a"),
                    QStringLiteral("aceitar edição."), QString(),
                    QStringLiteral("ATENÇÃO: o CUSTO e o preço de VENDA dos produtos NÃO voltam ao que eram — eles"),
                    QStringLiteral("ficam como estão hoje. Os valores anteriores estão na Auditoria.")})))
        return false;
    const bool ok = NovoEntradaXmlModel()->estornaEstoque(id);
    if (ok) Tools->Sucesso(QStringLiteral("Entrada estornada."));
    return ok;
}

bool TEntradaXmlController::Exclui(int id)
{
    const QString titulo = QStringLiteral("Exclusão da entrada");
    if (id <= 0) {
        Tools->Aviso(titulo, QStringLiteral("Selecione uma nota."));
        return false;
    }
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Excluir esta nota de compra?"), QString(),
                    QStringLiteral("O cabeçalho e os itens saem do banco. Só sai nota que AINDA NÃO deu entrada no"),
                    QStringLiteral("estoque — se já deu, estorne antes."), QString(),
                    QStringLiteral("Os vínculos de produto já ensinados por esta nota CONTINUAM valendo: reimportar o"),
                    QStringLiteral("mesmo XML traz tudo casado de novo.")})))
        return false;
    // Unlike posting and reversing, a refused deletion gets a warning here, pointing to the likely
    // reason: a note already in stock has to be reversed first.
    if (NovoEntradaXmlModel()->excluir(id)) {
        Tools->Sucesso(QStringLiteral("Entrada excluída."));
        return true;
    }
    Tools->Aviso(titulo, Linhas({QStringLiteral("A entrada não foi excluída."), QString(),
                                 QStringLiteral("Confira se ela já deu entrada no estoque — nesse caso, estorne "
                                                "primeiro.")}));
    return false;
}

void TEntradaXmlController::ImprimeDANFE(int id)
{
    const QString titulo = QStringLiteral("DANFE da entrada");
    if (id <= 0) {
        Tools->Aviso(titulo, QStringLiteral("Selecione uma nota."));
        return;
    }
    const QString xml = NovoEntradaXmlModel()->getXml(id);
    QString mensagem;
    if (!Dox) {
        Tools->Aviso(titulo, QStringLiteral("O módulo fiscal não está carregado."));
        return;
    }
    // The print call fills mensagem when it fails, and that text is what the user sees. A
    // successful print shows nothing more.
    if (!Dox->ImprimeDANFeXML(xml, mensagem)) Tools->Aviso(titulo, mensagem);
}

// Reads the note's key, asks SEFAZ about it, then records the answer. The three steps are separate
// so that no answer means nothing is written. Returns true only when the record changed.
bool TEntradaXmlController::ConsultaSefaz(int id)
{
    const QString titulo = QStringLiteral("Consultar a nota na SEFAZ");
    if (id <= 0) {
        Tools->Aviso(titulo, QStringLiteral("Selecione uma nota."));
        return false;
    }
    auto modelo = NovoEntradaXmlModel();
    QString chave, digVal;
    if (!modelo->dadosConsulta(id, chave, digVal)) {
        Tools->Aviso(titulo, QStringLiteral("Esta entrada não foi encontrada."));
        return false;
    }
    TSituacaoChaveNFe situacao;
    QString mensagem;
    bool respondeu = false;
    {
        // A pergunta à SEFAZ roda fora da thread da janela, com a espera à vista.
        const QString espera = QStringLiteral("Consultando a nota na SEFAZ...");
        IPainelCarregando* painel = PainelCarregando();
        if (painel) painel->MostraProgresso(0, 0, espera, QString());
        // Hides the panel from its destructor, so it goes away at the end of the block and also
        // when the query throws. The block closes before any dialog below, which therefore does
        // not open over the waiting panel.
        struct TEscondePainel {
            IPainelCarregando* p;
            ~TEscondePainel()
            {
                if (p) p->MostraProgresso(0, 0, QString(), QString());
            }
        } esconde{painel};
        // The lambda writes to respondeu, situacao and mensagem by reference. They are declared
        // outside the block and read only after this call has returned.
        EsperaForaDaJanela(espera, [&] { respondeu = ConsultaChaveNFe(chave, situacao, mensagem); });
    }
    if (!respondeu) {
        Tools->Aviso(titulo, Linhas({mensagem, QStringLiteral("Nada mudou nesta entrada: ela continua como estava.")}));
        return false;
    }
    // An answer that changes nothing is not an error: the same message is shown as a warning
    // instead of a success, and the result is false.
    const bool mudou = modelo->gravaConsulta(id, situacao, mensagem);
    if (mudou) Tools->Sucesso(mensagem);
    else Tools->Aviso(titulo, mensagem);
    return mudou;
}

} // namespace

std::shared_ptr<IEntradaXmlController> NovoEntradaXmlController()
{
    return NovaInstancia<IEntradaXmlController, TEntradaXmlController>();
}
