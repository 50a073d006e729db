#pragma once
// Cada teste ganha a sua própria pasta do programa, temporária, apagada no fim.
#include "platform/PastaPrograma.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

class TPastaTemporaria {
public:
    TPastaTemporaria();
    ~TPastaTemporaria();
    TPastaTemporaria(const TPastaTemporaria&) = delete;
    TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;

    QString Caminho() const { return m_dir.path(); }
    // Caminho de um arquivo dentro da pasta.
    QString Arquivo(const QString& nome) const { return m_dir.filePath(nome); }
    // Lê/grava um arquivo inteiro da pasta (bytes).
    QByteArray Le(const QString& nome) const;
    void Grava(const QString& nome, const QByteArray& conteudo) const;
    // Os schemas oficiais que o programa leva, em "Schemas" ao lado do
    // programa de teste, como na instalação (um atalho para data/schemas do
    // repositório: só para leitura, nenhum teste grava por ele).
    void PoeSchemasDoPrograma() const;

private:
    QTemporaryDir m_dir;
    QString m_anterior;
};

// Base de testes que precisam de uma pasta do programa própria.
class TesteComPasta : public ::testing::Test {
protected:
    TPastaTemporaria pasta;
};

// Pasta dos dados que o programa leva consigo (data/ do repositório):
// schemas/, icp-brasil-ca/ e referencia/.
QString PastaDados();
// Pasta do código-fonte do projeto.
QString PastaFontes();

// Pasta de um apoio caro de fazer (o banco modelo, os certificados),
// compartilhada pelos processos de uma rodada do ctest, que roda cada teste
// num processo: fica na pasta dada por BALVEX_TESTE_APOIO, com o nome, o
// executável (tamanho e data: montado de novo, o apoio é refeito) e a chave.
// O primeiro processo a pedir faz o apoio com faz (que grava na pasta
// recebida e devolve o erro, vazio quando deu certo) enquanto os outros
// esperam; pronto, ninguém mais grava nele. Vazio fora do ctest ou quando não
// deu: quem chama faz o seu na sua pasta temporária.
QString PastaApoioCompartilhado(const QString& nome, const QString& chave,
                                const std::function<QString(const QString& pasta)>& faz);
