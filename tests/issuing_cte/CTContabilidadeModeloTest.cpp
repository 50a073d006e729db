// Modelo do pacote da contabilidade do CT-e: os pendentes que seguram o mês
// e a separação dos XMLs com as linhas do relatório (números sem registro
// por série, cancelado com e sem o XML do cancelamento, CT-e sem XML, o ";"
// dos textos e o total autorizado).
#include "issuing/cte/model.cte_contabilidade.h"
#include "tests/issuing_cte/CTeTeste.h"

#include <QDir>
#include <QStandardItemModel>

namespace ct_contabilidade_modelo_test {

namespace {

// Feeds the CTE table directly, without going through the issuing screens, and then calls the
// model on it. Chave gives the same key for the same model, series and number, so expected report
// lines and file names are computed instead of being read back from the table.
class CTContabilidadeModelo : public TesteCTe {
protected:
    // Chave de 44 dígitos pelo número e série (o DV não importa aqui).
    static QString Chave(int modelo, int serie, int numero)
    {
        return QStringLiteral("352603123456780001955%1%2%3112345678")
                   .arg(modelo - 50)
                   .arg(serie, 3, 10, QLatin1Char('0'))
                   .arg(numero, 9, 10, QLatin1Char('0')) +
               QString::number(numero % 10);
    }
    // Um CT-e direto na tabela; xml/cancelado nulos quando vazios.
    void Insere(int modelo, int serie, int numero, int situacao, const QString& data, const QString& xml = QString(),
                const QString& cancelado = QString(), const QString& tomador = QStringLiteral("TOMADOR LTDA"),
                const QString& valor = QStringLiteral("100.50"))
    {
        // An empty text becomes an unquoted NULL, which is how a document without XML is
        // represented here. The text is put in quotes without escaping, so callers must not pass
        // apostrophes.
        auto texto = [](const QString& t) {
            return t.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(t);
        };
        // The date goes into the SQL exactly as received, so callers pass it already quoted, or
        // NULL. The registration date is fixed in January 2026 and decides the month when there is
        // no issue date. NATOP has a ";" on purpose, for the report's separator check.
        banco.Executa(QStringLiteral("INSERT INTO CTE (MODELO, SERIE, NCT, SITUACAO, DATA_EMISSAO, DATA_CADASTRO, CHAVE, "
                                     "TPCTE, CFOP, NATOP, VTPREST, TOMA_XNOME, TOMA_CNPJCPF, TOMA_XMUN, TOMA_UF, XML, "
                                     "XML_CANCELADO) VALUES (%1, %2, %3, %4, %5, '2026-01-01', '%6', 0, '5353', "
                                     "'PRESTACAO; SERVICO', %7, %8, '11222333000181', 'SAO PAULO', 'SP', %9, %10)")
                          .arg(modelo)
                          .arg(serie)
                          .arg(numero)
                          .arg(situacao)
                          .arg(data, Chave(modelo, serie, numero), valor, texto(tomador), texto(xml),
                               texto(cancelado)));
    }
};

} // namespace

TEST_F(CTContabilidadeModelo, PendentesSaoOsAbertosDoMesEModelo)
{
    // The rows go in out of order so that the sorting by number shows in the result. Of the March
    // ones, 8 stays out because its situation is 2 and number 3 because it is model 67.
    Insere(57, 1, 7, 3, QStringLiteral("'2026-03-20'"));
    Insere(57, 1, 5, 0, QStringLiteral("NULL")); // sem emissão: conta a data do cadastro (janeiro)
    Insere(57, 1, 6, 1, QStringLiteral("'2026-03-02'"));
    // The last day of March belongs to the month, and the first of April, in number 9, does not.
    Insere(57, 1, 4, 0, QStringLiteral("'2026-03-31'"));
    Insere(57, 1, 8, 2, QStringLiteral("'2026-03-02'"));
    Insere(57, 1, 9, 0, QStringLiteral("'2026-04-01'"));
    Insere(67, 1, 3, 0, QStringLiteral("'2026-03-10'"));

    QStandardItemModel dados;
    // A day in the middle of the month is passed on purpose: the whole month counts, so the rows
    // of the 2nd and of the 31st are both found.
    NovoCTContabilidadeModel()->pendencias(dados, 57, QDate(2026, 3, 15));
    QStringList linhas;
    for (int r = 0; r < dados.rowCount(); ++r) {
        QStringList c;
        for (int col = 0; col < dados.columnCount(); ++col) {
            // Dates are kept in the model as real dates, not as text. They are formatted here
            // because the plain conversion to text would give another format.
            const QVariant v = dados.item(r, col)->data(Qt::EditRole);
            c << (v.metaType().id() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString());
        }
        linhas << c.join(QLatin1Char('|'));
    }
    // The columns are number, series, situation, date and situation name.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("4|1|0|31/03/2026|Rascunho"), QStringLiteral("6|1|1|02/03/2026|Transmitindo"),
                                   QStringLiteral("7|1|3|20/03/2026|Rejeitado")}));

    QStandardItemModel janeiro;
    NovoCTContabilidadeModel()->pendencias(janeiro, 57, QDate(2026, 1, 1));
    // The row found is number 5, which has no issue date and counts by its registration date.
    EXPECT_EQ(janeiro.rowCount(), 1);
}

TEST_F(CTContabilidadeModelo, SeparaOsXMLsEMontaORelatorio)
{
    const QString mar = QStringLiteral("'2026-03-05'");
    // The ";" in the taker's name would open an extra column in the report if it were not
    // replaced.
    Insere(57, 1, 10, 2, mar, QStringLiteral("<cteProc>10</cteProc>"), QString(), QStringLiteral("TRANSP; FILHOS"));
    Insere(57, 1, 11, 4, mar, QStringLiteral("<cteProc>11</cteProc>"), QStringLiteral("<procEventoCTe>11</procEventoCTe>"));
    // Cancelled, but without the cancellation XML: the authorized XML has to go in its place and
    // the report has to say so.
    Insere(57, 1, 14, 4, mar, QStringLiteral("<cteProc>14</cteProc>"));
    Insere(57, 1, 12, 0, mar); // rascunho: não entra nem fecha a lacuna
    // A denied document with no XML, no taker and zero value. It still takes a line in the report
    // and fills number 5 in its series.
    Insere(57, 2, 5, 5, mar, QString(), QString(), QString(), QStringLiteral("0"));
    // The third decimal place shows the rounding: the report must have 1234567,89.
    Insere(57, 2, 9, 2, mar, QStringLiteral("<cteProc>2-9</cteProc>"), QString(), QStringLiteral("OUTRO"),
           QStringLiteral("1234567.891"));
    Insere(57, 1, 15, 2, QStringLiteral("'2026-04-01'"), QStringLiteral("<cteProc>abril</cteProc>"));
    // Number 13 of another model does not fill the gap at 13 in model 57.
    Insere(67, 1, 13, 2, mar, QStringLiteral("<cteOSProc/>"));

    const QString saida = pasta.Arquivo(QStringLiteral("pacote"));
    ASSERT_TRUE(QDir().mkpath(saida));
    QStringList linhas;
    // The counters start at -1 so that a value left unwritten by the call would be noticed.
    int faltantes = -1, semXML = -1;
    const int n = NovoCTContabilidadeModel()->gravaArquivos(57, saida, faltantes, semXML, &linhas, QDate(2026, 3, 1));
    // The return value counts documents, not files: 10, 11 and 14 of series 1 plus 5 and 9 of
    // series 2. The folder receives four files, because one of them has no XML.
    EXPECT_EQ(n, 5);
    EXPECT_EQ(faltantes, 5) << "12 e 13 na série 1, 6 a 8 na série 2";
    EXPECT_EQ(semXML, 1);
    const QString k10 = Chave(57, 1, 10), k11 = Chave(57, 1, 11), k14 = Chave(57, 1, 14), k25 = Chave(57, 2, 5),
                  k29 = Chave(57, 2, 9);
    // Lines come by series and then by number, with each gap in its place. A ";" inside a text
    // becomes a comma. The total adds only the authorized ones, 100,50 + 1234567,89 = 1234668,39,
    // leaving out the cancelled and the denied.
    const QStringList esperado = {
        QStringLiteral("Numero;Serie;Data;Tipo;CFOP;Natureza da operacao;Tomador;CNPJ / CPF;Municipio;UF;Valor da "
                       "prestacao;Status;Chave"),
        QStringLiteral("10;1;05/03/2026;NORMAL;5353;PRESTACAO, SERVICO;TRANSP, FILHOS;11.222.333/0001-81;SAO PAULO;SP;"
                       "100,50;AUTORIZADO;") + k10,
        QStringLiteral("11;1;05/03/2026;NORMAL;5353;PRESTACAO, SERVICO;TOMADOR LTDA;11.222.333/0001-81;SAO PAULO;SP;100,50;"
                       "CANCELADO;") + k11,
        QStringLiteral("12;1;;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"),
        QStringLiteral("13;1;;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"),
        QStringLiteral("14;1;05/03/2026;NORMAL;5353;PRESTACAO, SERVICO;TOMADOR LTDA;11.222.333/0001-81;SAO PAULO;SP;100,50;"
                       "CANCELADO (sem o XML do cancelamento);") + k14,
        QStringLiteral("5;2;05/03/2026;NORMAL;5353;PRESTACAO, SERVICO;;11.222.333/0001-81;SAO PAULO;SP;0,00;DENEGADO - SEM XML "
                       "GUARDADO;") + k25,
        QStringLiteral("6;2;;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"),
        QStringLiteral("7;2;;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"),
        QStringLiteral("8;2;;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"),
        QStringLiteral("9;2;05/03/2026;NORMAL;5353;PRESTACAO, SERVICO;OUTRO;11.222.333/0001-81;SAO PAULO;SP;1234567,89;"
                       "AUTORIZADO;") + k29,
        QStringLiteral(";;;;;;;;;;;;"),
        QStringLiteral(";;;;;;;;;Total autorizado;1234668,39;;"),
    };
    EXPECT_EQ(linhas, esperado);
    // Thirteen columns need twelve separators in each line, including gaps, the blank line and the
    // total. One more or one less would shift the columns in a spreadsheet.
    for (const QString& l : linhas) EXPECT_EQ(l.count(QLatin1Char(';')), 12) << l.toStdString();

    const QDir dir(saida);
    // The suffix tells which XML was saved. Number 11 has only the cancellation file, 14 falls
    // back to the authorized XML, and 5 of series 2 leaves no file.
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name),
              (QStringList{k10 + QStringLiteral("-cte.xml"), k11 + QStringLiteral("-cte-cancelado.xml"),
                           k14 + QStringLiteral("-cte.xml"), k29 + QStringLiteral("-cte.xml")}));
    // The content must be the cancellation event, not the authorized XML stored in the same row.
    EXPECT_EQ(pasta.Le(QStringLiteral("pacote/") + k11 + QStringLiteral("-cte-cancelado.xml")),
              QByteArray("<procEventoCTe>11</procEventoCTe>"));

    int f = -1, s = -1;
    EXPECT_EQ(NovoCTContabilidadeModel()->gravaArquivos(57, saida, f, s, nullptr, QDate(2026, 3, 1)), 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(s, 0);
}

// Um buraco enorme na numeração: mil linhas de número por série e o resto
// em linhas de intervalo, sem depender do tamanho do buraco.
TEST_F(CTContabilidadeModelo, BuracoGrandeNaNumeracaoViraIntervalo)
{
    const QString mar = QStringLiteral("'2026-03-05'");
    // Series 1 gets a gap from 11 to 20000009 and another of two numbers, 20000011 and 20000012.
    // Series 2 misses just number 2.
    Insere(57, 1, 10, 2, mar, QStringLiteral("<cteProc>10</cteProc>"));
    Insere(57, 1, 20000010, 2, mar, QStringLiteral("<cteProc>b</cteProc>"));
    Insere(57, 1, 20000013, 2, mar, QStringLiteral("<cteProc>c</cteProc>"));
    Insere(57, 2, 1, 2, mar, QStringLiteral("<cteProc>d</cteProc>"));
    Insere(57, 2, 3, 2, mar, QStringLiteral("<cteProc>e</cteProc>"));

    const QString saida = pasta.Arquivo(QStringLiteral("pacote"));
    ASSERT_TRUE(QDir().mkpath(saida));
    QStringList linhas;
    int faltantes = -1, semXML = -1;
    EXPECT_EQ(NovoCTContabilidadeModel()->gravaArquivos(57, saida, faltantes, semXML, &linhas, QDate(2026, 3, 1)), 5);
    // The count covers every missing number, whether it has its own line or is inside an interval:
    // 20000009 - 11 + 1 = 19999999, plus 2, plus 1.
    EXPECT_EQ(faltantes, 19999999 + 2 + 1);
    const QStringList lacunas = linhas.filter(QStringLiteral("SEM REGISTRO NO SISTEMA"));
    // One thousand single lines, one interval for the rest of the big gap, one for the small gap
    // and one line for series 2.
    ASSERT_EQ(lacunas.size(), 1000 + 1 + 1 + 1);
    EXPECT_TRUE(lacunas.at(0).startsWith(QStringLiteral("11;1;")));
    // The thousandth line is 11 + 999 = 1010, so the interval opens at 1011 and covers 20000009 -
    // 1011 + 1 = 19998999 numbers.
    EXPECT_TRUE(lacunas.at(999).startsWith(QStringLiteral("1010;1;")));
    EXPECT_TRUE(lacunas.at(1000).startsWith(QStringLiteral("1011 a 20000009;1;")));
    EXPECT_TRUE(lacunas.at(1000).contains(QStringLiteral("NUMEROS SEM REGISTRO NO SISTEMA (19998999 NUMEROS)")));
    // passado o limite, também o buraco pequeno da mesma série vai em intervalo
    EXPECT_TRUE(lacunas.at(1001).startsWith(QStringLiteral("20000011 a 20000012;1;")));
    // outra série começa a conta de novo
    EXPECT_TRUE(lacunas.at(1002).startsWith(QStringLiteral("2;2;")));
    EXPECT_TRUE(lacunas.at(1002).contains(QStringLiteral(";NUMERO SEM REGISTRO NO SISTEMA")));
}

}  // namespace ct_contabilidade_modelo_test
