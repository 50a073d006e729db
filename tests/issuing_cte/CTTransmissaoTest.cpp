// Estado da transmissão do CT-e: a marca que só uma estação ganha, a resposta
// da transmissão, a da consulta (que não apaga o que está gravado) e a busca
// pela chave.
#include "tests/issuing_cte/CTeTeste.h"

#include <atomic>
#include <thread>
#include <vector>

namespace ct_transmissao_test {

namespace {

// 44 digits, kept here without punctuation. The dotted key in the response test and the dotted and
// spaced one in the search test both have to reduce to exactly this text.
const QString Chave = QStringLiteral("35260112345678000195570010000000011000000019");

class CTTransmissao : public TesteCTe {
protected:
    // Colunas da resposta, "<NULL>" para nulo, separadas por "|".
    QString Resposta(int id)
    {
        // In SQL, joining text to a null gives null, so one empty column would blank the whole
        // result. Each column that may be empty is therefore wrapped in COALESCE, and SITUACAO,
        // which leads the text, is not.
        return Texto(QStringLiteral("SELECT SITUACAO || '|' || COALESCE(CSTAT, '<NULL>') || '|' || "
                                    "COALESCE(XMOTIVO, '<NULL>') || '|' || COALESCE(CHAVE, '<NULL>') || '|' || "
                                    "COALESCE(NPROT, '<NULL>') || '|' || "
                                    "COALESCE(CAST(DATA_AUTORIZACAO AS VARCHAR(30)), '<NULL>') || '|' || "
                                    "COALESCE(XML, '<NULL>') || '|' || COALESCE(XML_CANCELADO, '<NULL>') "
                                    "FROM CTE WHERE ID = %1")
                         .arg(id));
    }
    TRetornoCT Autorizado()
    {
        // Baseline answer that the tests copy and then alter. XMLCancelado and SemArquivo keep
        // their defaults, so a row stored from it ends in "<NULL>" for XML_CANCELADO.
        TRetornoCT r;
        r.Situacao = 2;
        r.cStat = 100;
        r.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
        r.Chave = Chave;
        r.nProt = QStringLiteral("135260000000001");
        r.DataAutorizacao = QDateTime(QDate(2026, 1, 5), QTime(10, 20, 30));
        r.XML = QStringLiteral("<cteProc>autorizado</cteProc>");
        return r;
    }
};

TEST_F(CTTransmissao, SoUmaEstacaoGanhaATransmissao)
{
    const int id = NovoPeloModelo(57);
    // Six threads add to these counters at once, so they must be atomic. The test needs both
    // totals, since one winner with fewer than five losers would mean that a call never returned
    // an answer.
    std::atomic<int> ganhou{0}, perdeu{0};
    std::vector<std::thread> estacoes;
    for (int i = 0; i < 6; ++i) {
        estacoes.emplace_back([&] {
            // The model is obtained inside the thread, so the contest is decided on the shared
            // row. All six offer the same date and time, which keeps the date check below
            // independent of which one wins.
            if (NovoCTModel()->marcaTransmitindo(id, QDateTime(QDate(2026, 1, 5), QTime(9, 0, 1))))
                ++ganhou;
            else
                ++perdeu;
        });
    }
    for (auto& t : estacoes) t.join();
    EXPECT_EQ(ganhou.load(), 1);
    EXPECT_EQ(perdeu.load(), 5);
    EXPECT_EQ(Situacao(id), 1);

    // A segunda marca perde e não troca a data da primeira.
    EXPECT_FALSE(NovoCTModel()->marcaTransmitindo(id, QDateTime(QDate(2026, 2, 1), QTime(12, 0, 0))));
    // The emission moment is stored in two columns, joined here for a single comparison. The
    // refused call offered 1 February at 12:00:00, so finding 09:00:01 of 5 January proves that
    // the loser wrote nothing.
    EXPECT_EQ(
        Texto(QStringLiteral("SELECT CAST(DATA_EMISSAO AS VARCHAR(10)) || ' ' || CAST(HORA_EMISSAO AS VARCHAR(13)) "
                             "FROM CTE WHERE ID = %1")
                  .arg(id)),
        QStringLiteral("2026-01-05 09:00:01.0000"));
    // Marca de um rejeitado vale; de autorizado, cancelado, denegado ou inexistente não.
    MudaSituacao(id, 3);
    EXPECT_TRUE(NovoCTModel()->marcaTransmitindo(id, QDateTime::currentDateTime()));
    // The situation is read back after each refusal, because a mark that returned false but still
    // moved the row to 1 would reopen a settled document.
    for (int s : {2, 4, 5}) {
        MudaSituacao(id, s);
        EXPECT_FALSE(NovoCTModel()->marcaTransmitindo(id, QDateTime::currentDateTime())) << s;
        EXPECT_EQ(Situacao(id), s);
    }
    // An ID with no row is refused silently, while ID 0 is refused with a warning. That is why the
    // empty dialog check stands between the two calls.
    EXPECT_FALSE(NovoCTModel()->marcaTransmitindo(id + 1, QDateTime::currentDateTime()));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_FALSE(NovoCTModel()->marcaTransmitindo(0, QDateTime::currentDateTime()));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("CT-e sem ID para transmitir!")});
}

TEST_F(CTTransmissao, RetornoDaTransmissaoGravaTodasAsColunas)
{
    const int id = NovoPeloModelo(57);
    ASSERT_TRUE(NovoCTModel()->marcaTransmitindo(id, QDateTime::currentDateTime()));

    // Rejeição de uma tentativa anterior com chave e XML: tudo é regravado.
    TRetornoCT anterior = Autorizado();
    // The reason holds lower case, three spaces and a line break, and the key holds dots. The
    // expected row shows them stored in capitals, with single spaces and only the digits of the
    // key.
    anterior.Situacao = 3;
    anterior.cStat = 539;
    anterior.xMotivo = QStringLiteral("rejeição: duplicidade   de\nchave");
    anterior.Chave = QStringLiteral("35.2601.12345678000195.57.001.000000001.1.00000001.9");
    ASSERT_TRUE(NovoCTModel()->gravaRetorno(id, anterior));
    EXPECT_EQ(Resposta(id),
              QStringLiteral("3|539|REJEIÇÃO: DUPLICIDADE DE CHAVE|") + Chave +
                  QStringLiteral("|135260000000001|2026-01-05 10:20:30.0000|<cteProc>autorizado</cteProc>|<NULL>"));

    // Key, protocol, date and XML are left unset, so the columns filled by the previous answer
    // must go back to null. The 300 letters of the reason must be cut to 255.
    TRetornoCT rejeitado;
    rejeitado.Situacao = 3;
    rejeitado.cStat = 999;
    rejeitado.xMotivo = QString(300, QLatin1Char('m'));
    ASSERT_TRUE(NovoCTModel()->gravaRetorno(id, rejeitado));
    EXPECT_EQ(Resposta(id), QStringLiteral("3|999|") + QString(255, QLatin1Char('M')) +
                                QStringLiteral("|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>"));

    // A rejected CT-e can be marked again, which moves it from 3 back to 1 before the new answer
    // arrives.
    ASSERT_TRUE(NovoCTModel()->marcaTransmitindo(id, QDateTime::currentDateTime()));
    ASSERT_TRUE(NovoCTModel()->gravaRetorno(id, Autorizado()));
    EXPECT_EQ(Resposta(id),
              QStringLiteral("2|100|AUTORIZADO O USO DO CT-E|") + Chave +
                  QStringLiteral("|135260000000001|2026-01-05 10:20:30.0000|<cteProc>autorizado</cteProc>|<NULL>"));

    // Um autorizado nunca é sobrescrito por outra resposta.
    const QString antes = Resposta(id);
    EXPECT_FALSE(NovoCTModel()->gravaRetorno(id, rejeitado));
    EXPECT_EQ(Resposta(id), antes);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Situação que a transmissão não dá, ou sem ID: aviso e nada gravado.
    TRetornoCT cancelado = Autorizado();
    cancelado.Situacao = 4;
    // The row is already authorized here, yet the warning is about the value 4. The situation in
    // the answer is therefore checked before the stored one, whose refusal a few lines above gave
    // no warning.
    EXPECT_FALSE(NovoCTModel()->gravaRetorno(id, cancelado));
    EXPECT_FALSE(NovoCTModel()->gravaRetorno(0, Autorizado()));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Situação inválida no retorno da SEFAZ (esperado 2, 3 ou 5)!"),
                           QStringLiteral("CT-e sem ID para gravar o retorno!")}));
    EXPECT_EQ(Resposta(id), antes);
}

TEST_F(CTTransmissao, ConsultaNaoApagaOQueEstaGravado)
{
    const int id = NovoPeloModelo(57);
    // Um rascunho nunca recebe a resposta de uma consulta.
    EXPECT_FALSE(NovoCTModel()->gravaConsulta(id, Autorizado()));
    EXPECT_EQ(Situacao(id), 0);

    ASSERT_TRUE(NovoCTModel()->marcaTransmitindo(id, QDateTime::currentDateTime()));
    ASSERT_TRUE(NovoCTModel()->gravaConsulta(id, Autorizado()));
    // Stops before the last column so the same prefix can be completed with the expected
    // XML_CANCELADO.
    const QString autorizado =
        QStringLiteral("2|100|AUTORIZADO O USO DO CT-E|") + Chave +
        QStringLiteral("|135260000000001|2026-01-05 10:20:30.0000|<cteProc>autorizado</cteProc>|");
    EXPECT_EQ(Resposta(id), autorizado + QStringLiteral("<NULL>"));

    // Cancelamento: fica o protocolo e a data da autorização; entra o XML do cancelamento.
    TRetornoCT cancelamento;
    // Carries its own protocol, ending in 999, and no key, date or authorization XML. The expected
    // row keeps the stored ones, so an empty field in a query answer means "leave it as it is".
    cancelamento.Situacao = 4;
    cancelamento.cStat = 135;
    cancelamento.xMotivo = QStringLiteral("Evento registrado");
    cancelamento.nProt = QStringLiteral("135260000000999");
    cancelamento.XMLCancelado = QStringLiteral("<procEventoCTe/>");
    ASSERT_TRUE(NovoCTModel()->gravaConsulta(id, cancelamento));
    EXPECT_EQ(Resposta(id),
              QStringLiteral("4|135|EVENTO REGISTRADO|") + Chave +
                  QStringLiteral("|135260000000001|2026-01-05 10:20:30.0000|<cteProc>autorizado</cteProc>|"
                                 "<procEventoCTe/>"));

    // Uma consulta "rejeitada" não devolve um CT-e resolvido à edição.
    TRetornoCT naoConsta;
    naoConsta.Situacao = 3;
    naoConsta.cStat = 217;
    EXPECT_FALSE(NovoCTModel()->gravaConsulta(id, naoConsta));
    EXPECT_EQ(Situacao(id), 4);

    // Transmitindo, sem resposta: a consulta rejeitada devolve à edição.
    const int outro = NovoPeloModelo(57);
    ASSERT_TRUE(NovoCTModel()->marcaTransmitindo(outro, QDateTime::currentDateTime()));
    // The same answer refused above for situation 4 is accepted for situation 1. What decides is
    // the state of the row, not only the content of the answer.
    EXPECT_TRUE(NovoCTModel()->gravaConsulta(outro, naoConsta));
    EXPECT_EQ(Resposta(outro), QStringLiteral("3|217|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>"));

    // Outra assinatura na SEFAZ: o XML guardado sai.
    const int terceiro = NovoPeloModelo(57);
    MudaSituacao(terceiro, 1);
    banco.Executa(QStringLiteral("UPDATE CTE SET XML = '<CTe>enviado antes</CTe>' WHERE ID = %1").arg(terceiro));
    TRetornoCT semArquivo = Autorizado();
    semArquivo.XML.clear();
    // An empty XML alone would keep the stored text, as the cancellation above shows. SemArquivo
    // is what turns the empty value into an order to clear the column.
    semArquivo.SemArquivo = true;
    ASSERT_TRUE(NovoCTModel()->gravaConsulta(terceiro, semArquivo));
    EXPECT_EQ(
        Texto(QStringLiteral("SELECT SITUACAO || '|' || COALESCE(XML, '<NULL>') FROM CTE WHERE ID = %1").arg(terceiro)),
        QStringLiteral("2|<NULL>"));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    TRetornoCT invalido;
    // Situation 1 is a state of the row and never a valid answer. Queries accept 4 and 7 besides
    // the 2, 3 and 5 accepted from a transmission.
    invalido.Situacao = 1;
    EXPECT_FALSE(NovoCTModel()->gravaConsulta(id, invalido));
    EXPECT_FALSE(NovoCTModel()->gravaConsulta(-1, Autorizado()));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Situação inválida no retorno da consulta (esperado 2, 3, 4, 5 ou 7)!"),
                           QStringLiteral("CT-e sem ID para gravar a consulta!")}));
}

TEST_F(CTTransmissao, BuscaPelaChave)
{
    const int a = NovoPeloModelo(57);
    const int b = NovoPeloModelo(57);
    banco.Executa(QStringLiteral("UPDATE CTE SET CHAVE = '%1' WHERE ID IN (%2, %3)").arg(Chave).arg(a).arg(b));
    // Two rows share the key on purpose, and the first one created is the one returned.
    EXPECT_EQ(NovoCTModel()->idPorChave(Chave), a);
    EXPECT_EQ(NovoCTModel()->idPorChave(QStringLiteral("CTe") + Chave), 0); // 47 caracteres
    EXPECT_EQ(NovoCTModel()->idPorChave(QStringLiteral(" 3526.0112.3456.7800.0195.5700.1000.0000.0110.0000.0019 ")), a);
    EXPECT_EQ(NovoCTModel()->idPorChave(Chave.left(43)), 0);
    // Still 44 digits, but the last one is 8 instead of 9, so no row matches. The line above fails
    // earlier, with only 43.
    EXPECT_EQ(NovoCTModel()->idPorChave(Chave.left(43) + QLatin1Char('8')), 0);
}

} // namespace

}  // namespace ct_transmissao_test
