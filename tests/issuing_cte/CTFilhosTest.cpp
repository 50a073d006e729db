// Linhas filhas do CT-e: componentes do valor, quantidades de carga,
// documentos transportados (NF-e e os do CT-e OS) e documentos anteriores.
// Cada conferência com o seu aviso e a sua ordem, os valores como vão para o
// banco, as listas e a trava de edição do CT-e.
#include "bridge/QuorDox.h"
#include "issuing/cte/model.cte_doc_ant.h"
#include "issuing/cte/model.cte_filhos.h"
#include "platform/DocumentosBR.h"
#include "tests/issuing_cte/CTeTeste.h"

#include <QStandardItemModel>
#include <functional>

namespace ct_filhos_test {

namespace {

// Chave de 44 com o dígito certo: SP, 11/2026, CNPJ válido, modelo, série 1.
QString Chave(int modelo, int numero, const QString& cnpj = QStringLiteral("11222333000181"))
{
    // The parts add up to 43 characters: 6 for state, year and month, 14 for the CNPJ, 2 for the
    // model, 3 for the series, 9 for the number and 9 at the end. The CNPJ must therefore have 14
    // digits, and the number is padded with zeros, so 123 becomes 000000123.
    const QString base = QStringLiteral("352611") + cnpj + QStringLiteral("%1").arg(modelo, 2, 10, QLatin1Char('0')) +
                         QStringLiteral("001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                         QStringLiteral("112345678");
    // The check digit is calculated over those 43 characters and completes the 44.
    return base + QString::number(DigitoModulo11(base));
}

// A mesma chave com o último dígito trocado.
QString DigitoErrado(const QString& chave)
{
    const int d = chave.right(1).toInt();
    // The remainder keeps the result at one digit: 4 becomes 5 and 9 becomes 0. The length stays
    // at 44 and the digit is certain to differ from the original, so only the digit check can
    // refuse the key.
    return chave.left(43) + QString::number((d + 1) % 10);
}

// The result of DeTexto is used without testing it, so the text has to be a valid number, as the
// literals in these tests are.
Currency Valor(const char* texto)
{
    return *Currency::DeTexto(QString::fromLatin1(texto));
}

// Coluna da lista pelo nome.
QVariant Celula(const QStandardItemModel& d, int linha, const QString& coluna)
{
    for (int c = 0; c < d.columnCount(); ++c)
        if (d.headerData(c, Qt::Horizontal).toString() == coluna) return d.index(linha, c).data();
    // A missing column returns a text with its name, so the failed comparison tells which one was
    // sought. Read as a number, that text gives 0.
    return QStringLiteral("<sem coluna %1>").arg(coluna);
}

// Each test receives a model 57 CT-e that can still be edited, an empty dialog list and helpers to
// count and read child rows. Refusals are checked in pairs: the method returns false, and
// UnicoAviso then gives the one warning shown.
class CTFilhos : public TesteCTe {
protected:
    void SetUp() override
    {
        TesteCTe::SetUp();
        idCTe = NovoPeloModelo(57);
        ASSERT_GT(idCTe, 0);
        dialogos.Limpa();
    }
    int Linhas(const QString& tabela)
    {
        // Counts only the rows of the fixture's CT-e, while UltimoID looks at the whole table and
        // therefore has to be called right after the insert.
        return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_CTE = %2").arg(tabela).arg(idCTe)));
    }
    int UltimoID(const QString& tabela) { return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM ") + tabela)); }
    QString Coluna(const QString& tabela, const QString& coluna, int id)
    {
        // As a null is read as the text <NULL>, the tests can tell a column left empty from one
        // holding an empty text.
        return Texto(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3").arg(coluna, tabela).arg(id));
    }
    // O único aviso mostrado desde a última conferência (limpa a lista).
    QString UnicoAviso()
    {
        // The list is copied before being cleared, so each call covers only what was shown since
        // the previous one. With no warning or more than one, the result is a text such as "<0
        // avisos: >", which matches no expected message and shows what happened.
        const QStringList a = dialogos.Avisos();
        dialogos.Limpa();
        return a.size() == 1 ? a.first() : QStringLiteral("<%1 avisos: %2>").arg(a.size()).arg(a.join('|'));
    }
    int idCTe = 0;
};

// ---------------------------------------------------------------------------
// Componentes e carga

TEST_F(CTFilhos, ComponenteConfereNaOrdemEArredondaOValor)
{
    // In these tables id 1 is a mark that the loop swaps for the fixture's CT-e, and other values
    // are passed as they are. Several rows break later rules too, such as a long name with value
    // zero, so that a changed order of checks shows up as a different warning.
    const struct {
        int id;
        const char* nome;
        const char* valor;
        const char* aviso;
    } recusas[] = {
        // ID e nome faltando: só o primeiro aviso.
        {0, "", "0", "Informe o CT-e do componente!"},
        {-1, "FRETE", "1", "Informe o CT-e do componente!"},
        {1, "   ", "0", "Informe o nome do componente!"},
        {1, "ABCDEFGHIJKLMNOP", "0", "O nome do componente tem no máximo 15 caracteres!"},
        {1, "FRETE", "0", "Informe um valor de componente maior que zero!"},
        {1, "FRETE", "-0.01", "Informe um valor de componente maior que zero!"},
    };
    for (const auto& r : recusas) {
        const int id = r.id == 1 ? idCTe : r.id;
        EXPECT_FALSE(NovoCTCompModel()->adiciona(id, QString::fromUtf8(r.nome), Valor(r.valor))) << r.aviso;
        EXPECT_EQ(UnicoAviso(), QString::fromUtf8(r.aviso)) << r.nome << " " << r.valor;
    }
    // A refusal must happen before the insert, so the table is still empty after the whole list.
    EXPECT_EQ(Linhas(QStringLiteral("CTE_COMP")), 0);

    // 15 caracteres com acentos, brancos em volta: aceito.
    ASSERT_TRUE(NovoCTCompModel()->adiciona(idCTe, QStringLiteral("  pedágio ação  "), Valor("10.005")));
    // This name has exactly 15 characters but more bytes in UTF-8, so the limit counts characters.
    // The previous name has 16 characters with its blanks and 12 without, which shows that the
    // blanks go before the length is measured.
    ASSERT_TRUE(NovoCTCompModel()->adiciona(idCTe, QStringLiteral("Ação çãõ éíúâêô"), Valor("2.5")));
    ASSERT_TRUE(NovoCTCompModel()->adiciona(idCTe, QStringLiteral("frete"), Valor("3.1234")));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Avisos().join('|').toStdString();

    QStandardItemModel d;
    NovoCTCompModel()->get(d, idCTe);
    ASSERT_EQ(d.rowCount(), 3);
    EXPECT_EQ(d.headerData(0, Qt::Horizontal).toString(), QStringLiteral("SEQ"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Celula(d, i, QStringLiteral("SEQ")).toInt(), i + 1);
    // The expected name comes from the same cleaning routine, so this test does not fix how
    // accents are treated, only that the routine is applied with upper case and 15 characters.
    EXPECT_EQ(Celula(d, 0, QStringLiteral("XNOME")).toString(), Tools->LimpaTexto(QStringLiteral("pedágio ação"), true, 15));
    // Metade para longe do zero, em 2 casas.
    EXPECT_EQ(Currency::DeTexto(Celula(d, 0, QStringLiteral("VCOMP")).toString()), Valor("10.01"));
    // Values are compared as Currency and not as text, so 2.5 and 2.50 are equal. Rounding goes
    // both ways in this list: 10.005 rises to 10.01 and 3.1234 falls to 3.12.
    EXPECT_EQ(Currency::DeTexto(Celula(d, 1, QStringLiteral("VCOMP")).toString()), Valor("2.5"));
    EXPECT_EQ(Currency::DeTexto(Celula(d, 2, QStringLiteral("VCOMP")).toString()), Valor("3.12"));
    EXPECT_EQ(Celula(d, 2, QStringLiteral("XNOME")).toString(), QStringLiteral("FRETE"));

    // Outro CT-e e o ID 0 não têm linhas.
    NovoCTCompModel()->get(d, 0);
    // The same item model still held three rows, so zero rows also proves that get clears what was
    // there before.
    EXPECT_EQ(d.rowCount(), 0);
}

TEST_F(CTFilhos, CargaConfereNaOrdemEGuardaAsQuatroCasas)
{
    // Unit 0 is a valid one, M3, so -1 is what stands for no unit chosen. The rows drop one fault
    // at a time, in the order of the checks: CT-e, unit, kind of measure and quantity.
    const struct {
        int id;
        int unidade;
        const char* tipo;
        const char* quantidade;
        const char* aviso;
    } recusas[] = {
        {0, -1, "", "0", "Informe o CT-e da quantidade de carga!"},
        {1, -1, "", "0", "Informe a unidade de medida da carga!"},
        {1, 0, "  ", "0", "Informe o tipo de medida da carga!"},
        {1, 0, "PESO BRUTO", "0", "Informe uma quantidade de carga maior que zero!"},
        {1, 0, "PESO BRUTO", "-1", "Informe uma quantidade de carga maior que zero!"},
    };
    for (const auto& r : recusas) {
        EXPECT_FALSE(NovoCTCargaModel()->adiciona(r.id == 1 ? idCTe : r.id, r.unidade, QString::fromUtf8(r.tipo),
                                                  Valor(r.quantidade)));
        EXPECT_EQ(UnicoAviso(), QString::fromUtf8(r.aviso));
    }
    EXPECT_EQ(Linhas(QStringLiteral("CTE_CARGA")), 0);

    // Unit 9 has no label but is accepted, and the list shows a dash for it. Only a unit not
    // informed is refused.
    const struct {
        int unidade;
        const char* rotulo;
    } unidades[] = {{0, "M3"}, {1, "KG"}, {2, "TON"}, {3, "UNIDADE"}, {4, "LITROS"}, {5, "MMBTU"}, {9, "-"}};
    // The quantity keeps its four decimal places, unlike the component value, which is rounded to
    // two. Reading back 1.2345 below would fail if the two were treated alike.
    for (const auto& u : unidades)
        ASSERT_TRUE(NovoCTCargaModel()->adiciona(idCTe, u.unidade, QStringLiteral("peso bruto"), Valor("1.2345")));
    QStandardItemModel d;
    NovoCTCargaModel()->get(d, idCTe);
    ASSERT_EQ(d.rowCount(), 7);
    for (int i = 0; i < 7; ++i) {
        // SEQ is the position in the list, counted from 1, and follows the order in which the rows
        // were written.
        EXPECT_EQ(Celula(d, i, QStringLiteral("SEQ")).toInt(), i + 1);
        EXPECT_EQ(Celula(d, i, QStringLiteral("CUNID")).toInt(), unidades[i].unidade);
        EXPECT_EQ(Celula(d, i, QStringLiteral("UNIDADE")).toString(), QString::fromLatin1(unidades[i].rotulo));
        EXPECT_EQ(Celula(d, i, QStringLiteral("TPMED")).toString(), QStringLiteral("PESO BRUTO"));
        EXPECT_EQ(Currency::DeTexto(Celula(d, i, QStringLiteral("QCARGA")).toString()), Valor("1.2345"));
    }
}

// Nada entra nem sai de um CT-e que não é rascunho nem rejeitado; a linha que
// sumiu é recusada pela trava da linha.
TEST_F(CTFilhos, TravaDeEdicaoEmTodosOsFilhos)
{
    // One row goes into each child table while the CT-e can still be changed. The ids are kept so
    // that the removals below aim at rows that exist and can only be stopped by the lock.
    ASSERT_TRUE(NovoCTCompModel()->adiciona(idCTe, QStringLiteral("FRETE"), Valor("1")));
    const int comp = UltimoID(QStringLiteral("CTE_COMP"));
    ASSERT_TRUE(NovoCTCargaModel()->adiciona(idCTe, 1, QStringLiteral("PESO"), Valor("1")));
    const int carga = UltimoID(QStringLiteral("CTE_CARGA"));
    ASSERT_TRUE(NovoCTDocModel()->adicionaNFe(idCTe, Chave(55, 1), QString(), QDate()));
    const int doc = UltimoID(QStringLiteral("CTE_DOC"));
    ASSERT_TRUE(NovoCTDocAntModel()->adicionaEletronico(idCTe, QStringLiteral("11222333000181"),
                                                         QStringLiteral("ISENTO"), QStringLiteral("SP"),
                                                         QStringLiteral("EMITENTE"), Chave(57, 3)));
    const int docAnt = UltimoID(QStringLiteral("CTE_DOC_ANT"));
    dialogos.Limpa();

    // The eleven operations carry valid data, so the situation is the only reason left for a
    // refusal. They are kept as functions because the list is run again for each situation.
    const std::function<bool()> operacoes[] = {
        [&] { return NovoCTCompModel()->adiciona(idCTe, QStringLiteral("X"), Valor("1")); },
        [&] { return NovoCTCompModel()->remove(comp); },
        [&] { return NovoCTCargaModel()->adiciona(idCTe, 1, QStringLiteral("X"), Valor("1")); },
        [&] { return NovoCTCargaModel()->remove(carga); },
        [&] { return NovoCTDocModel()->adicionaNFe(idCTe, Chave(55, 2), QString(), QDate()); },
        [&] { return NovoCTDocModel()->adicionaBPe(idCTe, Chave(63, 2)); },
        [&] {
            return NovoCTDocModel()->adicionaDocumento(idCTe, QStringLiteral("1"), QString(), QString(),
                                                       QDate(2026, 3, 1), Currency());
        },
        [&] { return NovoCTDocModel()->remove(doc); },
        [&] {
            return NovoCTDocAntModel()->adicionaPapel(idCTe, QStringLiteral("11222333000181"), QStringLiteral("ISENTO"),
                                                      QStringLiteral("SP"), QStringLiteral("X"), 7,
                                                      QStringLiteral("1"), QString(), QStringLiteral("1"),
                                                      QDate(2026, 3, 1));
        },
        [&] {
            return NovoCTDocAntModel()->adicionaEletronico(idCTe, QStringLiteral("11222333000181"),
                                                           QStringLiteral("ISENTO"), QStringLiteral("SP"),
                                                           QStringLiteral("X"), Chave(57, 4));
        },
        [&] { return NovoCTDocAntModel()->remove(docAnt); },
    };
    const struct {
        int situacao;
        const char* texto;
    } situacoes[] = {{1, "sendo transmitido"}, {2, "autorizado"}, {4, "cancelado"}, {5, "denegado"}};
    // Four situations by eleven operations give 44 refusals, with the situation named in the
    // warning. UnicoAviso also makes sure that no second message follows the one about the lock.
    for (const auto& s : situacoes) {
        MudaSituacao(idCTe, s.situacao);
        for (const auto& op : operacoes) {
            EXPECT_FALSE(op()) << s.texto;
            EXPECT_EQ(UnicoAviso(), QStringLiteral("Este CT-e está %1 e não pode mais ser alterado!")
                                        .arg(QString::fromUtf8(s.texto)));
        }
    }
    // One row per table means that neither an insert nor a removal got through in the whole loop.
    for (const char* t : {"CTE_COMP", "CTE_CARGA", "CTE_DOC", "CTE_DOC_ANT"})
        EXPECT_EQ(Linhas(QString::fromLatin1(t)), 1) << t;

    // Rejeitado volta a aceitar; remover duas vezes: a segunda não acha a linha.
    MudaSituacao(idCTe, 3);
    EXPECT_TRUE(NovoCTCompModel()->remove(comp));
    // The situation allows editing, but the row was removed in the line above. The refusal
    // therefore comes from looking up the row, and its message covers both a missing row and a
    // deleted CT-e.
    EXPECT_FALSE(NovoCTCompModel()->remove(comp));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("O registro não existe mais, ou o CT-e dele foi excluído!"));
    EXPECT_EQ(Linhas(QStringLiteral("CTE_COMP")), 0);

    // ID da linha faltando: o aviso de cada modelo.
    EXPECT_FALSE(NovoCTCompModel()->remove(0));
    // A missing id is refused before any row is looked up, with a message specific to the model. A
    // negative id, used below for the document, is treated like zero.
    EXPECT_EQ(UnicoAviso(), QStringLiteral("Informe o componente a remover!"));
    EXPECT_FALSE(NovoCTCargaModel()->remove(0));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("Informe a quantidade de carga a remover!"));
    EXPECT_FALSE(NovoCTDocModel()->remove(-3));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("Informe o documento transportado a remover!"));
    EXPECT_FALSE(NovoCTDocAntModel()->remove(0));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("Informe o documento anterior a remover!"));

    // CT-e que não existe.
    EXPECT_FALSE(NovoCTCompModel()->adiciona(idCTe + 1000, QStringLiteral("X"), Valor("1")));
    // A CT-e that does not exist is caught by the editing lock and gives a warning. This differs
    // from the events, where the same case reaches the foreign key and throws.
    EXPECT_EQ(UnicoAviso(), QStringLiteral("O CT-e deste registro não existe mais!"));
}

// ---------------------------------------------------------------------------
// Documentos transportados

TEST_F(CTFilhos, NFeTransportadaPelaChaveEPeloPin)
{
    const QString chave = Chave(55, 123);
    // Confirms first that the generated key is valid. Otherwise the refusal of the altered key
    // could have some cause other than its last digit.
    ASSERT_TRUE(TDoxTools().ValidaChave(chave, false));
    QString colada = QStringLiteral("NFe ") + chave;
    // Puts a separator after each group of four digits, a dot and a space in turn, giving "NFe
    // 3526.1111 2223" and so on. It goes from the end to the beginning so that an insertion does
    // not shift the positions still to be used; the 4 skips the prefix.
    for (int i = 40; i > 0; i -= 4) colada.insert(4 + i, QLatin1Char(i % 8 ? '.' : ' '));

    // A null warning marks a case that must be accepted, and the last field is then the PIN
    // expected in the database. Accepted PINs of 2 and 9 digits are the two ends of the range, and
    // those of 1 and 10 digits fall just outside it.
    const struct {
        QString chave;
        const char* pin;
        const char* aviso; // nullptr: aceito
        const char* pinGravado;
    } casos[] = {
        {chave.left(43), "", "A chave de acesso tem que ter 44 caracteres (a informada tem 43)!", nullptr},
        {QString(), "", "A chave de acesso tem que ter 44 caracteres (a informada tem 0)!", nullptr},
        {DigitoErrado(chave), "",
         "Chave de acesso inválida! Confira os 44 caracteres — o dígito verificador, o código da UF, o mês/ano de "
         "emissão ou o CNPJ/CPF do emitente não conferem.",
         nullptr},
        {chave, "0123", "PIN SUFRAMA inválido! São de 2 a 9 dígitos, sem zero à esquerda.", nullptr},
        {chave, "1", "PIN SUFRAMA inválido! São de 2 a 9 dígitos, sem zero à esquerda.", nullptr},
        {chave, "1234567890", "PIN SUFRAMA inválido! São de 2 a 9 dígitos, sem zero à esquerda.", nullptr},
        {chave, "12A4", "PIN SUFRAMA inválido! São de 2 a 9 dígitos, sem zero à esquerda.", nullptr},
        {chave, "12", nullptr, "12"},
        {chave, " 123456789 ", nullptr, "123456789"},
        {chave, "   ", nullptr, "<NULL>"},
        {colada, "", nullptr, "<NULL>"}, // a mesma chave de novo: repetir é aceito
    };
    for (const auto& c : casos) {
        const bool ok = NovoCTDocModel()->adicionaNFe(idCTe, c.chave, QString::fromLatin1(c.pin), QDate());
        if (c.aviso) {
            EXPECT_FALSE(ok) << c.chave.toStdString() << " " << c.pin;
            EXPECT_EQ(UnicoAviso(), QString::fromUtf8(c.aviso));
            // Refused cases stop here, since the newest row in the table would belong to an
            // earlier case.
            continue;
        }
        ASSERT_TRUE(ok) << c.chave.toStdString() << " " << c.pin << UnicoAviso().toStdString();
        const int id = UltimoID(QStringLiteral("CTE_DOC"));
        // The expected value is the plain key even for the one pasted with prefix and separators,
        // so the cleaning takes place before the key is stored.
        EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("CHAVE"), id), chave);
        EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("PIN"), id), QString::fromLatin1(c.pinGravado));
        EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("TIPO"), id), QStringLiteral("1"));
        EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("DPREV"), id), QStringLiteral("<NULL>"));
    }
    // The four accepted cases used the same key, and each one made its own row: the model does not
    // prevent repeated documents.
    EXPECT_EQ(Linhas(QStringLiteral("CTE_DOC")), 4);

    ASSERT_TRUE(NovoCTDocModel()->adicionaNFe(idCTe, chave, QString(), QDate(2026, 4, 30)));
    QStandardItemModel d;
    NovoCTDocModel()->get(d, idCTe);
    ASSERT_EQ(d.rowCount(), 5);
    EXPECT_EQ(Celula(d, 4, QStringLiteral("SEQ")).toInt(), 5);
    // In the cases above an invalid QDate was stored as NULL. Here a real date makes the round
    // trip through the database and the list.
    EXPECT_EQ(Celula(d, 4, QStringLiteral("DPREV")).toDate(), QDate(2026, 4, 30));
    EXPECT_EQ(Celula(d, 4, QStringLiteral("CHAVE")).toString(), chave);
}

TEST_F(CTFilhos, DocumentosDoCTeOS)
{
    // BP-e: só o tamanho conta, o dígito não é conferido.
    EXPECT_FALSE(NovoCTDocModel()->adicionaBPe(idCTe, Chave(63, 5).left(40)));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("A chave do BP-e tem que ter 44 caracteres (a informada tem 40)!"));
    EXPECT_FALSE(NovoCTDocModel()->adicionaBPe(0, Chave(63, 5)));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("Informe o CT-e do documento transportado!"));
    // The altered digit is accepted here, while adicionaNFe refuses it. The prefix is removed
    // before the length is counted, otherwise there would be 47 characters.
    ASSERT_TRUE(NovoCTDocModel()->adicionaBPe(idCTe, QStringLiteral("BPe") + DigitoErrado(Chave(63, 5))));
    int id = UltimoID(QStringLiteral("CTE_DOC"));
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("CHBPE"), id), DigitoErrado(Chave(63, 5)));
    // Type 2 is shared by the BP-e and the documents without a key. The BP-e key has its own
    // column, so CHAVE stays null, as it is meant for type 1.
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("TIPO"), id), QStringLiteral("2"));
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("CHAVE"), id), QStringLiteral("<NULL>"));

    const QDate emissao(2026, 3, 1);
    // All the rows lack the date, yet only the last one gets the date warning, so that check comes
    // after the number, the series and the subseries. The sizes used are one above the limit: 21
    // characters for the number and 6 for the series and the subseries.
    const struct {
        int id;
        QString numero, serie, subserie;
        QDate emissao;
        const char* aviso;
    } recusas[] = {
        {0, QString(), QString(), QString(), QDate(), "Informe o CT-e do documento transportado!"},
        {1, QStringLiteral("   "), QString(), QString(), QDate(), "Informe o número do documento!"},
        {1, QString(21, QLatin1Char('9')), QString(), QString(), QDate(),
         "O número do documento tem no máximo 20 caracteres!"},
        {1, QStringLiteral("1"), QStringLiteral("123456"), QString(), QDate(),
         "A série do documento tem no máximo 5 caracteres!"},
        {1, QStringLiteral("1"), QStringLiteral("12345"), QStringLiteral("ABCDEF"), QDate(),
         "A subsérie do documento tem no máximo 5 caracteres!"},
        {1, QStringLiteral("1"), QStringLiteral("12345"), QStringLiteral("ABCDE"), QDate(),
         "Informe a data de emissão do documento!"},
    };
    for (const auto& r : recusas) {
        EXPECT_FALSE(NovoCTDocModel()->adicionaDocumento(r.id == 1 ? idCTe : r.id, r.numero, r.serie, r.subserie,
                                                         r.emissao, Valor("1")));
        EXPECT_EQ(UnicoAviso(), QString::fromUtf8(r.aviso));
    }
    // The single row is the BP-e accepted above.
    EXPECT_EQ(Linhas(QStringLiteral("CTE_DOC")), 1);

    // A value of zero is stored as NULL, meaning no value informed. The others are rounded to two
    // places: 99.995 becomes 100 and 10.004 becomes 10. Blank series and subseries also become
    // NULL, and blanks around a filled one are removed.
    const struct {
        const char* serie;
        const char* subserie;
        const char* valor;
        const char* serieGravada;
        const char* subserieGravada;
        const char* valorGravado; // nullptr: NULL
    } aceitos[] = {
        {"", "  ", "0", "<NULL>", "<NULL>", nullptr},
        {" 12 ", "3", "99.995", "12", "3", "100"},
        {"12345", "ABCDE", "10.004", "12345", "ABCDE", "10"},
    };
    for (const auto& a : aceitos) {
        // Twenty digits is the largest number allowed, so the accepted cases also test that limit
        // from the inside.
        ASSERT_TRUE(NovoCTDocModel()->adicionaDocumento(idCTe, QString(20, QLatin1Char('7')),
                                                        QString::fromLatin1(a.serie), QString::fromLatin1(a.subserie),
                                                        emissao, Valor(a.valor)))
            << UnicoAviso().toStdString();
        id = UltimoID(QStringLiteral("CTE_DOC"));
        EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("SERIE"), id), QString::fromLatin1(a.serieGravada));
        EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("SUBSERIE"), id),
                  QString::fromLatin1(a.subserieGravada));
        const QString vdoc = Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("VDOC"), id);
        if (a.valorGravado)
            EXPECT_EQ(Currency::DeTexto(vdoc), Valor(a.valorGravado)) << vdoc.toStdString();
        else
            EXPECT_EQ(vdoc, QStringLiteral("<NULL>"));
        EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC"), QStringLiteral("TIPO"), id), QStringLiteral("2"));
    }
}

// ---------------------------------------------------------------------------
// Documentos anteriores

TEST_F(CTFilhos, EmitenteDoDocumentoAnterior)
{
    // The word ISENTO is recognised in any case and with blanks around it; from other texts only
    // the digits are kept. So "abc-1" becomes "1", and "ISENTA", which has no digits, becomes
    // empty and counts as not informed.
    const struct {
        const char* ie;
        const char* limpa;
    } ies[] = {{"  isento ", "ISENTO"}, {"IsEnTo", "ISENTO"}, {"110.042.490.114", "110042490114"},
               {"ISENTA", ""},          {"", ""},            {"abc-1", "1"}};
    for (const auto& c : ies) EXPECT_EQ(LimpaIEDocAnt(QString::fromLatin1(c.ie)), QString::fromLatin1(c.limpa)) << c.ie;

    // The checks run in the order document, state registration, state and name, and the faulty
    // rows move through that order. The first document has 12 digits, which is neither a CPF with
    // 11 nor a CNPJ with 14. The state must have two letters once the blanks are removed, so " sp
    // " is accepted.
    const struct {
        const char *doc, *ie, *uf, *nome;
        const char* aviso; // nullptr: aceito
    } casos[] = {
        {"112223330001", "ISENTO", "SP", "X", "Informe o CNPJ ou o CPF do emitente do documento anterior!"},
        {"", "", "", "", "Informe o CNPJ ou o CPF do emitente do documento anterior!"},
        // CNPJ com o dígito errado passa: só o tamanho conta.
        {"11.222.333/0001-99", "ISENTA", "SP", "X",
         "Informe a Inscrição Estadual do emitente do documento anterior (ou ISENTO)!"},
        {"529.982.247-25", "isento", "S", "X", "Informe a UF do emitente do documento anterior!"},
        {"52998224725", "isento", "SPA", "X", "Informe a UF do emitente do documento anterior!"},
        {"52998224725", "123", " sp ", "  ", "Informe o nome do emitente do documento anterior!"},
        {"11.222.333/0001-99", "123", " sp ", "X", nullptr},
    };
    for (const auto& c : casos) {
        const bool ok = ValidaEmitenteDocAnt(QString::fromLatin1(c.doc), QString::fromLatin1(c.ie),
                                             QString::fromLatin1(c.uf), QString::fromLatin1(c.nome));
        // A null warning means acceptance, so the result is compared with that condition instead
        // of having a field of its own.
        EXPECT_EQ(ok, c.aviso == nullptr) << c.doc << " " << c.ie << " " << c.uf;
        if (c.aviso) {
            EXPECT_EQ(UnicoAviso(), QString::fromUtf8(c.aviso));
        }
    }
    // The last case is the accepted one, and it must not have shown anything.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Aviso do emitente vem antes das conferências do documento.
    EXPECT_FALSE(NovoCTDocAntModel()->adicionaPapel(idCTe, QStringLiteral("1"), QString(), QString(), QString(), 0,
                                                    QString(), QString(), QString(), QDate()));
    // Type 0 and the blank series were wrong as well, but the issuer is checked first. The call
    // below has the same faulty issuer and no CT-e, and there the CT-e warning wins.
    EXPECT_EQ(UnicoAviso(), QStringLiteral("Informe o CNPJ ou o CPF do emitente do documento anterior!"));
    EXPECT_FALSE(NovoCTDocAntModel()->adicionaPapel(0, QStringLiteral("1"), QString(), QString(), QString(), 0,
                                                    QString(), QString(), QString(), QDate()));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("Informe o CT-e do documento anterior!"));
}

TEST_F(CTFilhos, DocumentoAnteriorEmPapel)
{
    const QDate emissao(2026, 2, 10);
    // Types 6 and 14 lie just outside the range from 7 to 13. From there the rows correct one
    // field at a time, up to the largest sizes allowed, so the last one fails only for lack of a
    // date.
    const struct {
        int tipo;
        QString serie, subserie, numero;
        QDate emissao;
        const char* aviso;
    } recusas[] = {
        {6, QString(), QString(), QString(), QDate(),
         "Tipo do documento anterior inválido! O leiaute aceita apenas de 07 a 13."},
        {14, QStringLiteral("1"), QString(), QStringLiteral("1"), emissao,
         "Tipo do documento anterior inválido! O leiaute aceita apenas de 07 a 13."},
        {7, QStringLiteral("  "), QString(), QString(), QDate(), "Informe a série do documento anterior!"},
        {7, QStringLiteral("1234"), QString(), QString(), QDate(),
         "A série do documento anterior tem no máximo 3 caracteres!"},
        {7, QStringLiteral("123"), QStringLiteral("123"), QString(), QDate(),
         "A subsérie do documento anterior tem no máximo 2 caracteres!"},
        {7, QStringLiteral("123"), QStringLiteral("12"), QStringLiteral(" "), QDate(),
         "Informe o número do documento anterior!"},
        {7, QStringLiteral("123"), QStringLiteral("12"), QString(31, QLatin1Char('1')), QDate(),
         "O número do documento anterior tem no máximo 30 caracteres!"},
        {13, QStringLiteral("123"), QStringLiteral("12"), QString(30, QLatin1Char('1')), QDate(),
         "Informe a data de emissão do documento anterior!"},
    };
    // The issuer is fixed and valid but untidy, with a punctuated CNPJ, blanks and lower case.
    // Refusals can then only come from the document fields, and the accepted rows show how the
    // issuer is stored.
    auto adiciona = [&](int tipo, const QString& serie, const QString& subserie, const QString& numero,
                        const QDate& data) {
        return NovoCTDocAntModel()->adicionaPapel(idCTe, QStringLiteral("11.222.333/0001-81"),
                                                  QStringLiteral(" isento "), QStringLiteral("sp"),
                                                  QStringLiteral("transportes & cia"), tipo, serie, subserie, numero,
                                                  data);
    };
    for (const auto& r : recusas) {
        EXPECT_FALSE(adiciona(r.tipo, r.serie, r.subserie, r.numero, r.emissao));
        EXPECT_EQ(UnicoAviso(), QString::fromUtf8(r.aviso));
    }
    EXPECT_EQ(Linhas(QStringLiteral("CTE_DOC_ANT")), 0);

    ASSERT_TRUE(adiciona(7, QStringLiteral(" 1 "), QStringLiteral("2"), QStringLiteral("123"), emissao));
    const int id = UltimoID(QStringLiteral("CTE_DOC_ANT"));
    // The columns hold the cleaned forms: only the digits of the CNPJ, ISENTO without blanks and
    // the state in upper case.
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("EMIT_CNPJCPF"), id), QStringLiteral("11222333000181"));
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("EMIT_IE"), id), QStringLiteral("ISENTO"));
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("EMIT_UF"), id), QStringLiteral("SP"));
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("EMIT_XNOME"), id),
              Tools->LimpaTexto(QStringLiteral("transportes & cia"), true, 60));
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("SERIE"), id), QStringLiteral("1"));
    // TIPO tells paper, 1, from electronic, 2. The kind of paper document, 7 in this case, is a
    // separate matter and has its own column.
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("TIPO"), id), QStringLiteral("1"));
    ASSERT_TRUE(adiciona(13, QStringLiteral("9"), QStringLiteral("  "), QStringLiteral("77"), emissao));
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("SUBSER"), UltimoID(QStringLiteral("CTE_DOC_ANT"))),
              QStringLiteral("<NULL>"));
    ASSERT_TRUE(adiciona(9, QStringLiteral("3"), QString(), QStringLiteral("5"), emissao));
    // Tipo fora da tabela gravado por fora: a lista mostra "?".
    banco.Executa(QStringLiteral("INSERT INTO CTE_DOC_ANT (ID_CTE, TIPO, TPDOC, SERIE, NDOC) VALUES (%1, 1, 20, 'A', 'B')")
                      .arg(idCTe));
    // A row written directly, with an unknown TIPO and no other data, has to be listed without
    // failing: a dash for the type and an empty document.
    banco.Executa(QStringLiteral("INSERT INTO CTE_DOC_ANT (ID_CTE, TIPO) VALUES (%1, 7)").arg(idCTe));

    QStandardItemModel d;
    NovoCTDocAntModel()->get(d, idCTe);
    ASSERT_EQ(d.rowCount(), 5);
    // The text is put together from the kind, series, subseries and number. The slash appears only
    // when there is a subseries: 1 and 2 give "1/2", while series 9 alone gives "9".
    const struct {
        const char* tipo;
        const char* documento;
    } esperados[] = {
        {"Papel", "ATRE série 1/2 nº 123"},
        {"Papel", "BL série 9 nº 77"},
        {"Papel", "Aéreo Int. série 3 nº 5"},
        {"Papel", "? série A nº B"},
        {"-", ""},
    };
    for (int i = 0; i < 5; ++i) {
        // Five rows are expected, three added by the model and two by SQL, in the order they were
        // written.
        EXPECT_EQ(Celula(d, i, QStringLiteral("SEQ")).toInt(), i + 1);
        EXPECT_EQ(Celula(d, i, QStringLiteral("TIPO_DESCR")).toString(), QString::fromUtf8(esperados[i].tipo));
        EXPECT_EQ(Celula(d, i, QStringLiteral("DOCUMENTO")).toString(), QString::fromUtf8(esperados[i].documento));
    }
    EXPECT_EQ(Celula(d, 0, QStringLiteral("DEMI")).toDate(), emissao);
}

TEST_F(CTFilhos, DocumentoAnteriorEletronico)
{
    const QString chave = Chave(57, 42);
    // The issuer is valid here as well, which leaves the key as the only thing that can be
    // refused.
    auto adiciona = [&](const QString& c) {
        return NovoCTDocAntModel()->adicionaEletronico(idCTe, QStringLiteral("52998224725"), QStringLiteral("123"),
                                                       QStringLiteral("PR"), QStringLiteral("Emitente"), c);
    };
    EXPECT_FALSE(adiciona(chave.left(30)));
    EXPECT_EQ(UnicoAviso(), QStringLiteral("A chave do CT-e anterior tem que ter 44 caracteres (a informada tem 30)!"));
    // This key goes through the full check, digit included, as the NF-e key does and the BP-e key
    // does not.
    EXPECT_FALSE(adiciona(DigitoErrado(chave)));
    EXPECT_EQ(UnicoAviso(),
              QStringLiteral("Chave do CT-e anterior inválida! Confira os 44 caracteres — o dígito verificador, o "
                             "código da UF, o mês/ano de emissão ou o CNPJ/CPF do emitente não conferem."));
    EXPECT_EQ(Linhas(QStringLiteral("CTE_DOC_ANT")), 0);

    // The prefix and the blank in the middle are removed before the 44 characters are counted, so
    // a key pasted from another document is accepted.
    ASSERT_TRUE(adiciona(QStringLiteral("CTe") + chave.left(20) + QStringLiteral(" ") + chave.mid(20)));
    const int id = UltimoID(QStringLiteral("CTE_DOC_ANT"));
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("CHCTE"), id), chave);
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("TIPO"), id), QStringLiteral("2"));
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("EMIT_UF"), id), QStringLiteral("PR"));
    // The kind of document exists only for paper, so it stays null here, and the list shows the
    // key itself as the document.
    EXPECT_EQ(Coluna(QStringLiteral("CTE_DOC_ANT"), QStringLiteral("TPDOC"), id), QStringLiteral("<NULL>"));

    QStandardItemModel d;
    NovoCTDocAntModel()->get(d, idCTe);
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(Celula(d, 0, QStringLiteral("TIPO_DESCR")).toString(), QStringLiteral("Eletrônico"));
    EXPECT_EQ(Celula(d, 0, QStringLiteral("DOCUMENTO")).toString(), chave);

    // The CT-e is still a draft, so the removal goes through and leaves the table without rows for
    // it.
    EXPECT_TRUE(NovoCTDocAntModel()->remove(id));
    EXPECT_EQ(Linhas(QStringLiteral("CTE_DOC_ANT")), 0);
}

} // namespace

}  // namespace ct_filhos_test
