#pragma once
// Regras de arquivo comuns às listas de documentos dos motores (CT-e,
// MDF-e): nome completo de um documento, leitura de um arquivo XML e partes
// de nome vindas de fora.
#include <QString>

#include <functional>

// Nome completo do arquivo de um documento: nome vazio vira o padrão; um nome
// que já traz pasta fica como está (a pasta dada é ignorada); senão, a pasta
// dada com barra no fim, ou a padrão quando nenhuma é dada.
QString NomeArquivoCompletoDFe(QString nome, QString pasta, const std::function<QString()>& nomePadrao,
    const std::function<QString()>& pastaPadrao);

// Texto de um arquivo XML (UTF-8, sem a marca de ordem de bytes). Um arquivo
// que não abre levanta EDoxDFeException "Não foi possível ler o arquivo ...".
QString LerArquivoXmlDFe(const QString& arquivo);

// Uma chave, Id ou número vindo de um documento ou de uma resposta só vira
// nome de arquivo com letras e dígitos ASCII (nada de "/", "\" ou "..").
bool NomeArquivoSeguroDFe(const QString& texto);
