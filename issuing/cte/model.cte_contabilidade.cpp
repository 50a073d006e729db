/*
 * Lists the CT-e still pending in a month and exports the finished ones: stored XMLs go to a
 * folder and a semicolon-separated report goes to a list of lines. Listing the pending ones is
 * left to the shared Contabilidade routine, which receives the table and column names. The export
 * runs one query and makes a single pass over it, so the gap check, the file, the report line and
 * the total for a CT-e come from the same row. The model holds no state between calls; results
 * leave through the return value, the two counters and the list.
 */
#include "issuing/cte/model.cte_contabilidade.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/model.nf_contabilidade.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "platform/Currency.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>

using NFComum::Falha;

namespace {

const QString ClasseCTContabilidadeModel = QStringLiteral("TCTContabilidadeModel");

// Campos de uma linha do relatório.
constexpr int CamposRelatorio = 13;

using Contabilidade::Campo;
using Contabilidade::GravaTexto;
using Contabilidade::PoeMes;

QString TipoTexto(int tpCTe)
{
    switch (tpCTe) {
    case 0: return QStringLiteral("NORMAL");
    case 1: return QStringLiteral("COMPLEMENTO");
    case 2: return QStringLiteral("ANULACAO");
    case 3: return QStringLiteral("SUBSTITUTO");
    default: return QStringLiteral("-");
    }
}

// Covers the four situations the export query selects (2, 4, 5 and 7). A situation added to that
// query needs a case here, otherwise its report line shows "-".
QString SituacaoTexto(int situacao)
{
    switch (situacao) {
    case 2: return QStringLiteral("AUTORIZADO");
    case 4: return QStringLiteral("CANCELADO");
    case 5: return QStringLiteral("DENEGADO");
    case 7: return QStringLiteral("AUTORIZADO NA SEFAZ COM OUTRO CONTEUDO - FALTA O XML AUTORIZADO");
    default: return QStringLiteral("-");
    }
}

// Uma linha com os campos dados nas posições e o resto vazio.
QString Linha(const QList<QPair<int, QString>>& campos)
{
    // The list is filled with 13 empty texts first because the loop below assigns by index, so a
    // position must lie between 0 and 12. A text at position 9 comes out after nine semicolons,
    // under the UF heading.
    QStringList c;
    for (int i = 0; i < CamposRelatorio; ++i) c << QString();
    for (const auto& [posicao, texto] : campos) c[posicao] = texto;
    return c.join(QLatin1Char(';'));
}

class TCTContabilidadeModel final : public ICTContabilidadeModel {
public:
    void pendencias(QStandardItemModel& dados, int modelo, const QDate& data) override;
    int gravaArquivos(int modelo, const QString& pasta, int& faltantes, int& semXML, QStringList* linhas,
                      const QDate& data) override;
};

void TCTContabilidadeModel::pendencias(QStandardItemModel& dados, int modelo, const QDate& data)
{
    Contabilidade::Pendencias(dados, QStringLiteral("CTE"), QStringLiteral("NCT"), modelo, data,
                              QStringLiteral("Rejeitado"), ClasseCTContabilidadeModel,
                              QStringLiteral("Erro ao listar os CT-e pendentes do período!"));
}

int TCTContabilidadeModel::gravaArquivos(int modelo, const QString& pasta, int& faltantes, int& semXML,
                                         QStringList* linhas, const QDate& data)
{
    // Both counters are zeroed before the test for a null list, so the caller reads defined values
    // even when the method returns early.
    faltantes = 0;
    semXML = 0;
    if (!linhas) return 0;
    // A reused list loses its old content here. The heading that follows fixes the order of the 13
    // columns, and the positions given to Linha as well as the fields joined for each CT-e have to
    // follow it.
    linhas->clear();
    *linhas << QStringLiteral("Numero;Serie;Data;Tipo;CFOP;Natureza da operacao;Tomador;CNPJ / CPF;Municipio;UF;"
                              "Valor da prestacao;Status;Chave");
    // Declared outside the try block because the catch clause hands the same object to Falha.
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT C.NCT, C.SERIE, C.CHAVE, C.SITUACAO, C.TPCTE, C.CFOP, C.NATOP,"));
        q.AddSQL(QStringLiteral("       COALESCE(C.DATA_EMISSAO, C.DATA_CADASTRO) AS DATA,"));
        q.AddSQL(QStringLiteral("       COALESCE(C.VTPREST, 0) AS VTPREST,"));
        q.AddSQL(QStringLiteral("       C.TOMA_XNOME, C.TOMA_CNPJCPF, C.TOMA_XMUN, C.TOMA_UF,"));
        q.AddSQL(QStringLiteral("       C.XML, C.XML_CANCELADO"));
        q.AddSQL(QStringLiteral("FROM CTE C"));
        q.AddSQL(QStringLiteral("WHERE C.MODELO = :MODELO"));
        // The "C." prefix has to match the alias in the FROM clause. These lines add the month
        // filter and PoeMes supplies the date to the same query further down, so the two calls go
        // together.
        for (const QString& l : Contabilidade::CondicaoMes(QStringLiteral("C."))) q.AddSQL(l);
        q.AddSQL(QStringLiteral("  AND C.SITUACAO IN (2, 4, 5, 7)"));
        // Gap detection depends on this order: the rows of a series must arrive together and with
        // rising numbers, since each one is compared with what came before it.
        q.AddSQL(QStringLiteral("ORDER BY C.SERIE, C.NCT"));
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        PoeMes(q, data);
        q.Open();

        const QDir dir(pasta);
        int n = 0;
        Currency totalAutorizado;
        // Kept outside the loop so that what it remembers carries over from one row to the next.
        Contabilidade::TLacunas sequencia;
        for (; !q.Eof(); q.Next()) {
            auto texto = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
            const int nct = q.FieldByName(QStringLiteral("NCT")).AsInteger();
            const int serie = q.FieldByName(QStringLiteral("SERIE")).AsInteger();
            const int situacao = q.FieldByName(QStringLiteral("SITUACAO")).AsInteger();
            const QString chave = Tools->LimpaDoc(texto("CHAVE"));

            // Números sem registro entre dois CT-e da mesma série.
            sequencia.Segue(QString::number(serie), nct, faltantes, [&linhas, serie](int primeiro, int ultimo) {
                *linhas << Linha({{0, Contabilidade::NumeroDaLacuna(primeiro, ultimo)},
                                  {1, QString::number(serie)},
                                  {11, Contabilidade::StatusDaLacuna(primeiro, ultimo)}});
            });
            // Counts CT-e rows only. Numbers 5 and 8 alone in a series return 2, although a line
            // about the gap between them is also in the report.
            ++n;

            QString status = SituacaoTexto(situacao);
            const TCampo& cancelado = q.FieldByName(QStringLiteral("XML_CANCELADO"));
            // A cancelled CT-e uses the cancellation XML only when that column really has text.
            // Otherwise the ordinary XML column is used under the "-cte.xml" name, and the status
            // says that the cancellation XML is absent.
            const bool comCancelamento = situacao == 4 && !cancelado.IsNull() && !cancelado.AsString().trimmed().isEmpty();
            const TCampo& coluna = comCancelamento ? cancelado : q.FieldByName(QStringLiteral("XML"));
            const QString nome = chave + (comCancelamento ? QStringLiteral("-cte-cancelado.xml") : QStringLiteral("-cte.xml"));
            if (situacao == 4 && !comCancelamento) status = QStringLiteral("CANCELADO (sem o XML do cancelamento)");
            // A autorizada com outro conteúdo: o XML daqui não é o autorizado e
            // não vai no pacote; o valor dela não é o autorizado.
            const bool outroConteudo = situacao == 7;
            // The order of the conditions matters: GravaTexto comes last, so no file is written
            // unless the earlier tests pass. Without the test on the key, every CT-e with an empty
            // key would be written to the same "-cte.xml" name.
            const bool gravou = !outroConteudo && !chave.isEmpty() && !coluna.IsNull() &&
                                !coluna.AsString().trimmed().isEmpty() && GravaTexto(dir.filePath(nome), coluna.AsString());
            if (outroConteudo) {
                ++semXML;
            } else if (!gravou) {
                // A failed write lands here too, not just an absent XML. A cancelled CT-e with
                // neither XML ends up as "CANCELADO (sem o XML do cancelamento) - SEM XML
                // GUARDADO".
                ++semXML;
                status += QStringLiteral(" - SEM XML GUARDADO");
            }

            const Currency vTPrest = q.FieldByName(QStringLiteral("VTPREST")).AsCurrency();
            // Situations 4 and 5 show their value in the report but stay out of the total. With
            // 100,00 authorised and 50,00 cancelled, the last line shows 100,00.
            if (situacao == 2) totalAutorizado += vTPrest;
            const QDate dataDoc = q.FieldByName(QStringLiteral("DATA")).AsDate();
            QStringList c;
            c << QString::number(nct) << QString::number(serie)
              << (dataDoc.isValid() ? dataDoc.toString(QStringLiteral("dd/MM/yyyy")) : QString())
              << TipoTexto(q.FieldByName(QStringLiteral("TPCTE")).AsInteger()) << Campo(texto("CFOP"))
              << Campo(texto("NATOP")) << Campo(texto("TOMA_XNOME"))
              << Campo(Tools->FormataCNPJCPF(texto("TOMA_CNPJCPF").trimmed())) << Campo(texto("TOMA_XMUN"))
              << Campo(texto("TOMA_UF")) << (outroConteudo ? QString() : vTPrest.ParaTextoFixo(2, QLatin1Char(',')))
              << status << chave;
            *linhas << c.join(QLatin1Char(';'));
        }
        *linhas << QString(CamposRelatorio - 1, QLatin1Char(';'));
        *linhas << Linha({{9, QStringLiteral("Total autorizado")}, {10, totalAutorizado.ParaTextoFixo(2, QLatin1Char(','))}});
        return n;
    } catch (const std::exception& e) {
        // Falha throws, which is why no return follows it in a method that must give back an int.
        Falha(db, ClasseCTContabilidadeModel, QStringLiteral("gravaArquivos"), __LINE__,
              QStringLiteral("Erro ao separar os XMLs do período!"), e);
    }
}

} // namespace

std::shared_ptr<ICTContabilidadeModel> NovoCTContabilidadeModel()
{
    return std::make_shared<TCTContabilidadeModel>();
}
