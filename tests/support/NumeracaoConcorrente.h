#pragma once
// Numeração de um documento fiscal com várias estações ao mesmo tempo:
// processos de verdade num servidor Firebird iniciado pelo teste, sem a linha
// do contador (cada estação a cria a partir da memória no primeiro documento,
// ao mesmo tempo que as outras). Nenhum número se repete, nenhum se perde e o
// contador termina no seguinte ao último.
//
// Um teste só para todos os tipos: cada pasta de testes inclui este arquivo e
// instancia a sua linha (TTipoNumeracao) com INSTANTIATE_TEST_SUITE_P. O
// teste pai inicia o servidor, cria o banco e roda o mesmo executável algumas
// vezes só com o teste "Estacao" da mesma linha (TOutraEstacao), que lê a
// sua parte pelo ambiente (fora de um filho ele não faz nada).
#include "data/QuorCore.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// O que muda de um tipo de documento para outro.
struct TTipoNumeracao {
    // Nome do caso no gtest (só letras e números).
    const char* Nome = "";
    // Modelo do contador "NF_NUMERO_<modelo>".
    int Modelo = 0;
    int Estacoes = 2;
    int PorEstacao = 0;
    // Os números contados, em ordem (uma coluna).
    QString SQLNumeros;
    // No banco novo, antes das estações (documento de origem, por exemplo).
    std::function<void(TBancoTeste&)> Prepara;
    // Na estação, com o Config já aberto: a memória do contador e a série.
    std::function<void()> ConfiguraEstacao;
    // Na estação: grava o i-ésimo documento; true quando gravou.
    std::function<bool(int i)> GravaUm;
    // Depois das estações: o que mais o tipo confere no banco.
    std::function<void(TBancoTeste&, const TTipoNumeracao&)> ConfereFim;
};

inline void PrintTo(const TTipoNumeracao& tipo, std::ostream* saida)
{
    *saida << tipo.Nome;
}

// Estações em processos: sem banco próprio (cada teste aponta o seu).
class NumeracaoConcorrente : public TesteComDialogos, public ::testing::WithParamInterface<TTipoNumeracao> {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma estação: grava os seus documentos e sai; uma falha fica no código de saída.
TEST_P(NumeracaoConcorrente, Estacao)
{
    const TTipoNumeracao& tipo = GetParam();
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como estação do teste de numeração";
    tipo.ConfiguraEstacao();
    const int quantos = TOutraEstacao::Inteiro("QUANTOS");
    int gravados = 0;
    QStringList erros;
    for (int i = 0; i < quantos; ++i) {
        try {
            if (tipo.GravaUm(i)) ++gravados;
        } catch (const EQuor& e) {
            erros << e.Mensagem();
        }
    }
    TOutraEstacao::Desconecta();
    EXPECT_EQ(gravados, quantos) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_P(NumeracaoConcorrente, ProcessosNumServidorNuncaRepetemNumero)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    const TTipoNumeracao& tipo = GetParam();
    const QString campo = QStringLiteral("NF_NUMERO_%1").arg(tipo.Modelo);
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste doServidor(*servidor, true);
    doServidor.Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO = '%1'").arg(campo));
    if (tipo.Prepara) tipo.Prepara(doServidor);
    LiberaConexoesBanco();

    const QString filtro = QStringLiteral("*NumeracaoConcorrente.Estacao/%1").arg(QString::fromLatin1(tipo.Nome));
    std::vector<std::unique_ptr<TOutraEstacao>> filhos;
    for (int i = 0; i < tipo.Estacoes; ++i) {
        filhos.push_back(std::make_unique<TOutraEstacao>(*servidor, doServidor.Parametros().LocalBanco));
        filhos.back()->Variavel(QStringLiteral("QUANTOS"), tipo.PorEstacao);
        ASSERT_TRUE(filhos.back()->Inicia(filtro));
    }
    // Limite largo só para o teste não ficar parado se uma estação travar.
    for (auto& p : filhos) {
        QByteArray saida;
        EXPECT_TRUE(p->Termina(saida, 300000)) << saida.toStdString();
    }

    const int total = tipo.Estacoes * tipo.PorEstacao;
    TQuorDB db;
    db.Query.SetSQL(tipo.SQLNumeros);
    db.Query.Open();
    std::vector<int> numeros;
    for (; !db.Query.Eof(); db.Query.Next()) numeros.push_back(db.Query.Fields(0).AsInteger());
    ASSERT_EQ(int(numeros.size()), total);
    // Todo número que o contador deu, do 1 ao anterior a ele, está num
    // documento (usado, ou inutilizado, que guarda o número) uma vez só.
    const int contador = int(
        doServidor.Inteiro(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM CONFIG WHERE CAMPO = '%1'").arg(campo)));
    std::vector<int> vezes(size_t(std::max(contador, 1)), 0);
    for (const int n : numeros) {
        ASSERT_TRUE(n >= 1 && n < contador) << "número " << n << " fora do que o contador deu (" << contador << ")";
        ++vezes[size_t(n)];
    }
    for (int n = 1; n < contador; ++n) ASSERT_EQ(vezes[size_t(n)], 1) << "número " << n << " sem uso ou repetido";
    EXPECT_EQ(contador, total + 1);
    EXPECT_EQ(doServidor.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = '%1'").arg(campo)), 1);
    if (tipo.ConfereFim) tipo.ConfereFim(doServidor, tipo);
}

// Nome de cada caso: o do tipo.
inline std::string NomeDoTipoNumeracao(const ::testing::TestParamInfo<TTipoNumeracao>& info)
{
    return info.param.Nome;
}
